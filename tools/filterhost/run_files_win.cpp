#include "run_files.h"

#include <windows.h>

#include "descriptor_text.h"
#include "picture_io.h"

namespace {

std::string TemporaryFor(const std::string& path) {
    return path + ".filterhost-" + std::to_string(GetCurrentProcessId());
}

std::string WindowsError() { return "Windows error " + std::to_string(GetLastError()); }

}  // namespace

bool StageTextFile(RunFiles* files, const std::string& path, const std::string& text,
                   std::string* error) {
    const std::string temporary = TemporaryFor(path);
    if (!WriteTextFile(temporary, text)) {
        DeleteFileA(temporary.c_str());
        *error = "cannot write " + path;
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
    if (!WritePictureTo(temporary, path, image, metadata, jpegQuality, error)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    files->staged.push_back(StagedFile{temporary, path});
    return true;
}

bool CommitRunFiles(RunFiles* files, std::string* error) {
    for (size_t i = 0; i < files->staged.size(); ++i) {
        const StagedFile& file = files->staged[i];
        if (!MoveFileExA(file.temporary.c_str(), file.destination.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            *error = "cannot replace " + file.destination + " (" + WindowsError() + ")";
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
