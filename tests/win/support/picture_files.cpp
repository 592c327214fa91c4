#include "picture_files.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

void WritePictureFile(const std::string& path, const HostImage& image) {
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
}

HostImage ReadPictureFile(const std::string& path) {
    HostImage image;
    std::string error;
    EXPECT_TRUE(ReadPng(path, &image, &error)) << error;
    return image;
}

// True for a folder as well.
bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}
