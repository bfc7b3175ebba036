#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>

namespace quillane {

// The pixel rows of a PNG without interlacing, inflated as one block (libdeflate) and
// unfiltered: `takeRow` gets each row in turn, top to bottom (for a large picture on a thread
// of its own), as the file stores it (16-bit samples big-endian). `data` is the whole file,
// `bytesPerPixel` what its colour type and depth make (at least 1, whole bytes only). The
// image data must be checked whole before any row is given: its chunks' CRCs, the zlib
// stream's checksum, its length and every row's filter. False, with no row given, for
// anything less than a sound file, and when the memory for the inflated rows cannot be had;
// the caller then decodes as it otherwise would.
bool decodePngRows(const uchar* data, std::size_t size, int width, int height, int bytesPerPixel,
                   const std::function<void(int y, const uchar* row)>& takeRow);

// The same rows, inflated as a stream (ISA-L) and each given as soon as it is whole: no memory
// is made for the whole picture's rows or image data, whose fresh pages cost as much as the
// inflate. The same checks are made as the data comes, so rows are given before the file is
// known to be sound: on false the caller throws away what it made of them.
bool streamPngRows(const uchar* data, std::size_t size, int width, int height, int bytesPerPixel,
                   const std::function<void(int y, const uchar* row)>& takeRow);

} // namespace quillane
