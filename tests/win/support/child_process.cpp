/*
 * Runs a program with its stdout and stderr sent to two new files, waits, then returns their text
 * and the exit code. The files are opened as inheritable handles, closed here after the wait, read
 * back with the reader that also serves the key=value reports, and deleted. As these are files and
 * not pipes, nothing has to be drained while the child runs.
 */
#include "child_process.h"

#include <stdio.h>

#include <vector>

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadWholeFile(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return text;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    fclose(file);
    return text;
}

static HANDLE InheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Each child writes files of its own: an earlier child that has ended can still hold
// its files open for a moment under Wine, and a file it holds cannot be made anew.
static std::string CaptureFile(const std::string& workFolder, const char* stream) {
    // One count serves both streams: the first run gets numbers 1 and 2, the next 3 and 4. The
    // process id keeps apart test processes that share a folder.
    static unsigned runs = 0;
    return workFolder + "\\" + stream + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++runs) + ".txt";
}

ChildRun RunChild(const std::string& program, const std::string& arguments,
                  const std::string& workFolder) {
    ChildRun run;
    const std::string outPath = CaptureFile(workFolder, "stdout");
    const std::string errPath = CaptureFile(workFolder, "stderr");
    HANDLE out = InheritableFile(outPath);
    HANDLE err = InheritableFile(errPath);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
        run.errors = "the test could not create its capture files in " + workFolder;
        return run;
    }
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // STARTF_USESTDHANDLES replaces all three handles, so stdin must be passed on too.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process;
    std::string commandLine = "\"" + program + "\" " + arguments;
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    // Inheritance must be on, or the child could not use the two files. If the start fails,
    // exitCode keeps 0xFFFFFFFF.
    const BOOL started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    if (started) {
        WaitForSingleObject(process.hProcess, 120000);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The files were opened without delete sharing, so DeleteFileA would fail while these handles
    // were open.
    CloseHandle(err);
    CloseHandle(out);
    run.output = ReadWholeFile(outPath);
    run.errors = ReadWholeFile(errPath);
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    return run;
}

std::map<std::string, std::string> ReadKeyValueFile(const std::string& path) {
    std::map<std::string, std::string> values;
    const std::string text = ReadWholeFile(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first = splits the line: a=b=c gives key a and value b=c. A line without one is
        // skipped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return values;
}
