// The strips of a TIFF directory decoded and encoded on several threads. Each strip is a
// stream of its own, so strips can be worked on side by side: decoded through handles
// of their own on the file (libdeflate and our own predictor for Deflate, libtiff for
// every other compression), and encoded as libtiff's Deflate encoder would encode them,
// then written in order with TIFFWriteRawStrip.
#ifndef KESTRANE_FORMATS_TIFF_STRIPS_H
#define KESTRANE_FORMATS_TIFF_STRIPS_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

#include <tiffio.h>

// How many threads share strips of this many decoded bytes in all: one for every MiB,
// at most the strips and the cores, and as many as hold a strip of stripBytes each
// within 64 MiB together; at least one.
unsigned TiffThreadsFor(uint64_t bytes, uint32_t strips, uint64_t stripBytes, unsigned cores);

// Takes one decoded strip (libtiff's strip number, its bytes in native byte order, as
// TIFFReadEncodedStrip hands them), on any of the threads; false stops the work.
using TiffStripSink = std::function<bool(uint32_t strip, const uint8_t* data, size_t bytes)>;

// Decodes every strip of the directory the open handle tiff is at, on at most threads
// threads (fewer for strips so large that their buffers would pass 64 MiB together,
// see TiffThreadsFor): the calling one with tiff, the others with handles of their own
// on path.
// False when a strip cannot be decoded or the sink said stop, with libtiff's words
// for the first failure in libraryError (empty when the sink stopped).
bool DecodeTiffStrips(TIFF* tiff, const std::string& path, unsigned threads,
                      const TiffStripSink& sink, std::string* libraryError);

// Fills to with strip number strip in file order (before the predictor) and returns
// how many bytes it holds; on any of the threads.
using TiffStripSource = std::function<size_t(uint32_t strip, uint8_t* to)>;

// Whether WriteDeflateStrips can write this handle's strips as libtiff would: Deflate
// compression, no predictor or the horizontal one on 8- or 16-bit samples, and the
// deflate engine libtiff would use at hand.
bool CanWriteDeflateStrips(TIFF* tiff);

// Compresses the handle's strips (every tag already set) on at most threads threads,
// the calling one among them, each strip deflated as libtiff's encoder deflates it
// (its level, its predictor, its choice between libdeflate and zlib), and writes them
// in order with TIFFWriteRawStrip: the file is byte for byte the one that
// TIFFWriteEncodedStrip would write. At most a few strips per thread are held at once.
bool WriteDeflateStrips(TIFF* tiff, unsigned threads, const TiffStripSource& source);

#endif
