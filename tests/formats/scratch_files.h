// A folder of its own for each test that writes picture files, removed with what is
// in it; and whole files as bytes.
#ifndef KESTRANE_TESTS_SCRATCH_FILES_H
#define KESTRANE_TESTS_SCRATCH_FILES_H

#include <stdint.h>
#include <stdio.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// Under the system's temporary folder, natively and in the Windows tests alike.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::filesystem::path folder;
        do {
            folder = base / ("formats_test_" + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder));
        path = folder.string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A file in the folder, removed with it.
    std::string File(const std::string& name) const { return path + "/" + name; }
};

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        fclose(file);
    }
    return bytes;
}

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

#endif
