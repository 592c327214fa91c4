// 16-bit PNG samples into the host's layout: big-endian 0..65535 in the file, native
// 0..32768 in the plug-in range, converted in place a row at a time.
#ifndef KESTRANE_FORMATS_PNG_SAMPLES16_H
#define KESTRANE_FORMATS_PNG_SAMPLES16_H

#include <stddef.h>
#include <stdint.h>

// Every whole sample of the bytes, each as FileToHost16 gives it.
void FileRowToHost16(uint8_t* row, size_t bytes);

#endif
