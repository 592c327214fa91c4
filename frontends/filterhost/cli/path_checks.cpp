#include "path_checks.h"

#include <stdlib.h>

#include "file_system.h"

std::string FolderOfPath(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return std::string();
    // The root keeps its separator: "\out.png" lies in "\", not in "".
    return path.substr(0, separator == 0 ? 1 : separator);
}

static std::string FolderName(const std::string& folder) {
    return folder.empty() ? "the current folder" : "the folder " + folder;
}

bool CheckPictureToRead(const std::string& path, std::string* error) {
    if (KindOfPath(path) != PathKind::folder) return true;
    *error = path + " is a folder, not a picture";
    return false;
}

// Why no file can be created at path, the probe having said so.
static std::string CreateFailure(const std::string& path, CreateResult result) {
    const std::string folder = FolderOfPath(path);
    switch (result) {
    case CreateResult::noFolder:
        if (KindOfPath(folder) == PathKind::file) return folder + " is a file, not a folder";
        return FolderName(folder) + " does not exist";
    case CreateResult::denied:
        return FolderName(folder) + " is read-only";
    default:
        return std::string();
    }
}

bool CheckFileToWrite(const std::string& path, std::string* error) {
    std::string reason;
    if (KindOfPath(path) == PathKind::folder) {
        reason = "it is a folder";
    } else if (IsMarkedReadOnly(path)) {
        reason = "it is read-only";
    } else {
        const CreateResult result = ProbeCreateAt(path);
        if (result == CreateResult::created) return true;
        reason = CreateFailure(path, result);
    }
    *error = "cannot write " + path + (reason.empty() ? "" : ": " + reason);
    return false;
}

std::string CannotWriteMessage(const std::string& destination, bool diskFull,
                               const std::string& reason) {
    if (diskFull) return "cannot write " + destination + ": the disk is full";
    return "cannot write " + destination + (reason.empty() ? "" : ": " + reason);
}

static const char kTemporaryMark[] = ".filterhost-partial-";

std::string TemporaryName(const std::string& destination, unsigned long process) {
    return destination + kTemporaryMark + std::to_string(process);
}

long TemporaryOwner(const std::string& destination, const std::string& name) {
    const std::string prefix = destination + kTemporaryMark;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return strtol(digits.c_str(), nullptr, 10);
}
