// A folder of its own under the system's temporary folder for a test's files, removed
// with everything in it at the end; natively and in the Windows tests alike.
#ifndef KESTRANE_TESTS_SCRATCH_FOLDER_H
#define KESTRANE_TESTS_SCRATCH_FOLDER_H

#include <filesystem>
#include <random>
#include <string>

struct ScratchFolder {
    std::filesystem::path folder;
    explicit ScratchFolder(const std::string& name) {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        do {
            folder = base / (name + "_" + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder));
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }
};

#endif
