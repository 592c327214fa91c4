// A folder of its own for each test that writes picture files, removed with what is
// in it; and whole files as bytes.
#ifndef KESTRANE_TESTS_SCRATCH_FILES_H
#define KESTRANE_TESTS_SCRATCH_FILES_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

struct ScratchFolder {
    std::string path;
    std::vector<std::string> names;
    ScratchFolder() {
        char name[] = "/tmp/formats_test_XXXXXX";
        path = mkdtemp(name);
    }
    ~ScratchFolder() {
        for (const std::string& name : names) remove(name.c_str());
        rmdir(path.c_str());
    }
    // A file in the folder, removed with it.
    std::string File(const std::string& name) {
        names.push_back(path + "/" + name);
        return names.back();
    }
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
