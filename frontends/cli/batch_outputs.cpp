#include "batch_outputs.h"

#include <errno.h>
#include <sys/stat.h>

#include "batch_plan.h"
#include "file_system.h"
#include "path_checks.h"
#include "picture_format.h"

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string OutputPathInFolder(const std::string& folder, const std::string& input,
                               const std::string& extension, PictureFormat content) {
    const std::string name = BatchOutputName(FileNameOf(input), extension, content);
    const bool endsInSlash = !folder.empty() && folder.back() == '/';
    return folder + (endsInSlash ? "" : "/") + name;
}

int EarlierSameOutputName(const std::vector<std::string>& outputs, size_t index) {
    for (size_t i = 0; i < index && i < outputs.size(); ++i)
        if (outputs[i] == outputs[index]) return int(i);
    return -1;
}

bool MakeOutputFolder(const std::string& path, bool* made, std::string* error) {
    *made = false;
    const PathKind kind = KindOfPath(path);
    if (kind == PathKind::folder) return true;
    if (kind == PathKind::file) {
        *error = "--out-dir " + path + " is a file, not a folder";
        return false;
    }
    if (mkdir(path.c_str(), 0777) == 0) {
        *made = true;
        return true;
    }
    const int why = errno;
    const std::string parent = FolderOfPath(path);
    *error = "cannot create the folder " + path;
    if (why == ENOENT)
        *error += ": the folder " + parent + " does not exist";
    else if (why == EACCES || why == EROFS || why == EPERM)
        *error += ": " + (parent.empty() ? std::string("the current folder") : parent) +
                  " is read-only";
    return false;
}
