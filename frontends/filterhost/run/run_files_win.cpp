#include "run_files.h"

#include <windows.h>

#include <errno.h>

#include "descriptor_text.h"
#include "path_checks.h"
#include "picture_io.h"

namespace {

std::string WindowsError() { return "Windows error " + std::to_string(GetLastError()); }

bool ProcessIsAlive(unsigned long id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(id));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return alive;
}

// A run that was killed (no handler can catch that) leaves its temporary behind; the
// next run that writes the same destination removes it, unless its process still runs.
void RemoveStaleTemporaries(const std::string& destination) {
    // The folder part as the destination spells it, so that names compare as given.
    const std::string folder = destination.substr(0, destination.find_last_of("/\\") + 1);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((destination + ".filterhost-partial-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = folder + found.cFileName;
        const long owner = TemporaryOwner(destination, name);
        if (owner >= 0 && !ProcessIsAlive((unsigned long)owner)) DeleteFileA(name.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::string TemporaryFor(const std::string& path) {
    RemoveStaleTemporaries(path);
    return TemporaryName(path, GetCurrentProcessId());
}

// After a failed write: the destination and the reason, not the temporary's name.
std::string WriteFailure(const std::string& destination) {
    const DWORD why = GetLastError();
    const bool diskFull = why == ERROR_DISK_FULL || why == ERROR_HANDLE_DISK_FULL ||
                          errno == ENOSPC;
    return CannotWriteMessage(destination, diskFull, why ? WindowsError() : "");
}

}  // namespace

bool StageTextFile(RunFiles* files, const std::string& path, const std::string& text,
                   std::string* error) {
    const std::string temporary = TemporaryFor(path);
    errno = 0;
    SetLastError(0);
    if (!WriteTextFile(temporary, text)) {
        *error = WriteFailure(path);
        DeleteFileA(temporary.c_str());
        return false;
    }
    files->staged.push_back(StagedFile{temporary, path});
    return true;
}

bool StagePictureFile(RunFiles* files, const std::string& path, const HostImage& image,
                      const PictureMetadata& metadata, int jpegQuality, std::string* error) {
    // The temporary name keeps the destination's extension out of its end: the
    // format is the destination's.
    const std::string temporary = TemporaryFor(path);
    errno = 0;
    SetLastError(0);
    if (!WritePictureTo(temporary, path, image, metadata, jpegQuality, error)) {
        *error = WriteFailure(path);
        DeleteFileA(temporary.c_str());
        return false;
    }
    files->staged.push_back(StagedFile{temporary, path});
    return true;
}

namespace {

// Another process may hold the destination open for a moment: a reader, or a run
// writing the same name whose own move is under way. Such a refusal is tried again,
// with growing pauses, for about three seconds in all.
bool MoveIntoPlace(const StagedFile& file, bool replace, DWORD* why) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    DWORD pauseMs = 10;
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExA(file.temporary.c_str(), file.destination.c_str(), flags)) return true;
        *why = GetLastError();
        const bool held = *why == ERROR_SHARING_VIOLATION || *why == ERROR_LOCK_VIOLATION ||
                          *why == ERROR_ACCESS_DENIED;
        if (!held || attempt == 12) return false;
        Sleep(pauseMs);
        if (pauseMs < 400) pauseMs *= 2;
    }
}

std::string MoveFailure(const StagedFile& file, DWORD why) {
    if (why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS)
        return file.destination +
               " appeared while the run was under way; it is kept and "
               "nothing is written there (--force replaces it)";
    std::string text = "cannot replace " + file.destination + " (Windows error " +
                       std::to_string(why);
    if (why == ERROR_SHARING_VIOLATION || why == ERROR_LOCK_VIOLATION ||
        why == ERROR_ACCESS_DENIED)
        text += ": another program kept it in use";
    return text + ")";
}

}  // namespace

bool CommitRunFiles(RunFiles* files, std::string* error) {
    for (size_t i = 0; i < files->staged.size(); ++i) {
        const StagedFile& file = files->staged[i];
        DWORD why = 0;
        if (!MoveIntoPlace(file, !files->keepExisting, &why)) {
            *error = MoveFailure(file, why);
            files->staged.erase(files->staged.begin(), files->staged.begin() + long(i));
            DiscardRunFiles(files);
            return false;
        }
    }
    files->staged.clear();
    return true;
}

void DiscardRunFiles(RunFiles* files) {
    for (const StagedFile& file : files->staged) DeleteFileA(file.temporary.c_str());
    files->staged.clear();
}

void RemoveOwnTemporaries(const std::string& destination) {
    DeleteFileA(TemporaryName(destination, GetCurrentProcessId()).c_str());
}
