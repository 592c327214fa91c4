// Host recognition for real: the probe host is copied under the names of real hosts
// and run as a child process; what it observed depends on the name.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "module_width.h"

namespace {

std::string BuildDir() {
    char buffer[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, n);
}

std::string ModulePath() {
    const char* module = getenv("KESTRANE_MODULE");
    return module ? module : BuildDir() + "\\" + ModuleFileName();
}

// Runs a program and returns what it printed on standard output.
bool RunAndCapture(const std::string& commandLine, std::string* output, DWORD* exitCode) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string mutableLine = commandLine;
    BOOL started = CreateProcessA(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    char chunk[4096];
    DWORD got;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        output->append(chunk, got);
    }
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

std::map<std::string, std::string> ParseReport(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        size_t eq = word.find('=');
        if (eq != std::string::npos) values[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return values;
}

// Copies the probe under the given file name into a folder of its own (the Windows
// file system ignores case, so names differing only in case need separate folders).
std::string CopyProbeAs(const std::string& fileName, int index) {
    std::string folder = BuildDir() + "\\hosts\\" + std::to_string(index);
    CreateDirectoryA((BuildDir() + "\\hosts").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string target = folder + "\\" + fileName;
    std::string probe = BuildDir() + "\\tests\\host_probe.exe";
    EXPECT_TRUE(CopyFileA(probe.c_str(), target.c_str(), FALSE)) << probe << " -> " << target;
    return target;
}

struct HostCase {
    const char* name;
    const char* fileName;
    const char* option;
    const char* wholeSize;    // after a Prepare call; the host put 11,22 there
    const char* suiteNew;     // globals made through the host's handle suite
    const char* ownHandle;    // globals in the module's own handle
    const char* globalBlock;  // globals in a plain locked block
};

const HostCase kHostCases[] = {
    {"Photoshop", "Photoshp.exe", "", "11,22", "0", "0", "1"},
    {"PhotoshopInLowerCase", "photoshp.exe", "", "11,22", "0", "0", "1"},
    {"PhotoshopSpelledOut", "Photoshop.exe", "", "11,22", "0", "0", "1"},
    {"AfterEffects", "AfterFX.exe", "", "11,22", "0", "0", "1"},
    {"Premiere", "premiere.exe", "", "50,70", "0", "0", "1"},
    {"Fireworks", "Fireworks.exe", "", "11,22", "1", "0", "0"},
    {"FireworksWithAnUnusableSuite", "Fireworks.exe", "--unusable-suite", "11,22", "0", "1",
     "0"},
    {"AnotherEditor", "someeditor.exe", "", "11,22", "0", "0", "1"},
};

class HostRecognition : public ::testing::TestWithParam<int> {};

TEST_P(HostRecognition, ModuleAdaptsToTheHostName) {
    const HostCase& c = kHostCases[GetParam()];
    std::string exe = CopyProbeAs(c.fileName, GetParam());
    std::string output;
    DWORD exitCode = 1;
    ASSERT_TRUE(RunAndCapture("\"" + exe + "\" \"" + ModulePath() + "\" " + c.option, &output,
                              &exitCode));
    ASSERT_EQ(exitCode, 0u) << output;
    auto values = ParseReport(output);
    EXPECT_EQ(values["first_result"], "0");
    EXPECT_EQ(values["second_result"], "0");
    EXPECT_EQ(values["slot_kept"], "1");
    EXPECT_EQ(values["parameters_made"], "1");
    EXPECT_EQ(values["whole_size"], c.wholeSize) << c.fileName;
    EXPECT_EQ(values["suite_new"], c.suiteNew) << c.fileName;
    EXPECT_EQ(values["slot_own_handle"], c.ownHandle) << c.fileName;
    EXPECT_EQ(values["slot_global_block"], c.globalBlock) << c.fileName;
    EXPECT_EQ(values["selector6_result"], "-30100");
    EXPECT_EQ(values["selector_minus1_result"], "-30100");
    if (std::string(c.suiteNew) == "1") {
        // Locked at the start and unlocked at the end of each of the four calls.
        EXPECT_EQ(values["suite_lock"], "2");
        EXPECT_EQ(values["suite_unlock"], "2");
        EXPECT_EQ(values["suite_handle_locks_open"], "0");
        EXPECT_EQ(values["final_suite_lock"], "4");
        EXPECT_EQ(values["final_suite_unlock"], "4");
    } else {
        EXPECT_EQ(values["final_suite_lock"], "0");
        EXPECT_EQ(values["final_suite_unlock"], "0");
    }
}

INSTANTIATE_TEST_SUITE_P(AllHostNames, HostRecognition,
                         ::testing::Range(0, int(sizeof kHostCases / sizeof kHostCases[0])),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(kHostCases[param.param].name);
                         });

}  // namespace
