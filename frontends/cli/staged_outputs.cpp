#include "staged_outputs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "descriptor_text.h"
#include "path_checks.h"
#include "picture_io.h"

namespace {

const char kTemporaryMark[] = ".kestrane-partial-";

bool ProcessIsAlive(long process) { return kill(pid_t(process), 0) == 0 || errno == EPERM; }

// A run that was killed (no handler sees that) leaves its temporary behind; the next
// run that writes the same destination removes it, unless its process still runs.
void RemoveStaleTemporaries(const std::string& destination) {
    const size_t slash = destination.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                                                          : destination.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? "" : folder;
    DIR* entries = opendir(folder.c_str());
    if (!entries) return;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = prefix + entry->d_name;
        const long owner = TemporaryOwnerOf(destination, name);
        if (owner > 0 && !ProcessIsAlive(owner)) unlink(name.c_str());
    }
    closedir(entries);
}

std::string FreshTemporary(const std::string& destination) {
    RemoveStaleTemporaries(destination);
    return TemporaryOf(destination, long(getpid()));
}

// After a failed write: the destination and the reason, not the temporary's name.
std::string WriteFailure(const std::string& destination, int why) {
    return CannotWriteMessage(destination, why == ENOSPC, why ? strerror(why) : "");
}

// rename(2) replaces; a destination to keep is moved to without replacing, by
// renameat2 where the file system has it, else by a link that fails on an existing
// name.
int MoveIntoPlace(const std::string& from, const std::string& to, bool keepExisting) {
    if (!keepExisting) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

}  // namespace

std::string TemporaryOf(const std::string& destination, long process) {
    return destination + kTemporaryMark + std::to_string(process);
}

long TemporaryOwnerOf(const std::string& destination, const std::string& name) {
    const std::string prefix = destination + kTemporaryMark;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return strtol(digits.c_str(), nullptr, 10);
}

bool StageText(StagedOutputs* outputs, const std::string& path, const std::string& text,
               std::string* error) {
    const std::string temporary = FreshTemporary(path);
    errno = 0;
    if (!WriteTextFile(temporary, text)) {
        *error = WriteFailure(path, errno);
        unlink(temporary.c_str());
        return false;
    }
    outputs->staged.push_back(StagedOutput{temporary, path});
    return true;
}

bool StagePicture(StagedOutputs* outputs, const std::string& path, const HostImage& picture,
                  const PictureMetadata& metadata, int jpegQuality, std::string* error) {
    // The temporary's name ends in no picture extension: the format is the destination's.
    const std::string temporary = FreshTemporary(path);
    errno = 0;
    if (!WritePictureTo(temporary, path, picture, metadata, jpegQuality, error)) {
        *error = WriteFailure(path, errno);
        unlink(temporary.c_str());
        return false;
    }
    outputs->staged.push_back(StagedOutput{temporary, path});
    return true;
}

bool CommitOutputs(StagedOutputs* outputs, std::string* error) {
    for (size_t i = 0; i < outputs->staged.size(); ++i) {
        const StagedOutput& file = outputs->staged[i];
        const int why = MoveIntoPlace(file.temporary, file.destination, outputs->keepExisting);
        if (why == 0) continue;
        *error = why == EEXIST
                     ? file.destination + " exists (--force replaces it)"
                     : "cannot replace " + file.destination + " (" + strerror(why) + ")";
        outputs->staged.erase(outputs->staged.begin(), outputs->staged.begin() + long(i));
        DiscardOutputs(outputs);
        return false;
    }
    outputs->staged.clear();
    return true;
}

void DiscardOutputs(StagedOutputs* outputs) {
    for (const StagedOutput& file : outputs->staged) unlink(file.temporary.c_str());
    outputs->staged.clear();
}
