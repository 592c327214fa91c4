/*
 * Wraps PNG writing and reading in GoogleTest checks; the reader must return an image, so it uses
 * EXPECT_TRUE, as ASSERT_TRUE works only in void functions.
 */
#include "picture_files.h"

#include <windows.h>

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
