// POSIX paths, for the native tests of the checks built on these facts.
#include "file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PathKind KindOfPath(const std::string& path) {
    struct stat facts;
    if (stat(path.c_str(), &facts) != 0) return PathKind::missing;
    return S_ISDIR(facts.st_mode) ? PathKind::folder : PathKind::file;
}

// The same file when both exist; otherwise the same name.
bool NameTheSameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return a == b;
}

// As Wine reads it: a file that no one may write.
bool IsMarkedReadOnly(const std::string& path) {
    struct stat facts;
    return stat(path.c_str(), &facts) == 0 && (facts.st_mode & 0222) == 0;
}

CreateResult ProbeCreateAt(const std::string& path) {
    const std::string probe = path + ".filterhost-" + std::to_string(getpid()) + "-probe";
    const int file = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (file >= 0) {
        close(file);
        unlink(probe.c_str());
        return CreateResult::created;
    }
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
        return CreateResult::noFolder;
    case EACCES:
    case EPERM:
    case EROFS:
        return CreateResult::denied;
    default:
        return CreateResult::failed;
    }
}
