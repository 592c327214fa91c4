// Running a Windows program as a child process the way a user runs it, and reading
// the key=value report files our host writes.
#ifndef KESTRANE_TESTS_CHILD_PROCESS_H
#define KESTRANE_TESTS_CHILD_PROCESS_H

#include <windows.h>

#include <map>
#include <string>

struct ChildRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // what the program wrote to stdout
    std::string errors;  // what the program wrote to stderr
};

// Runs "program" arguments, with stdout and stderr captured in files of the given
// folder, and waits for it (two minutes at most).
ChildRun RunChild(const std::string& program, const std::string& arguments,
                  const std::string& workFolder);

std::string ReadWholeFile(const std::string& path);

// Lines of the form key=value; later keys replace earlier ones.
std::map<std::string, std::string> ReadKeyValueFile(const std::string& path);

#endif
