#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>

namespace quillane {

// Pixel memory that can pass between processes as a file descriptor (an anonymous memfd), so
// that a decoded picture reaches the program without being copied through a pipe.

// A new block of `bytes` bytes, sealable; -1 on failure. The descriptor is close-on-exec.
int createSharedMemory(std::size_t bytes);

// Writes `bytes` at offset `at` of a block not yet sealed, growing it as needed.
bool writeSharedBytes(int fd, std::size_t at, QByteArrayView bytes);

// The `size` bytes at offset `at` of a block; empty when they cannot be read.
QByteArray readSharedBytes(int fd, std::size_t at, std::size_t size);

// Fixes the block's size for good, so that a process mapping it can trust fstat's size.
bool sealSharedMemorySize(int fd);

// True when the block's size is sealed and it holds at least `bytes` bytes.
bool hasSealedSize(int fd, std::size_t bytes);

// Maps `fd` read-write and wraps it as a picture; the mapping ends with the last copy of the
// picture. The descriptor itself stays open (the caller closes it). Null image on failure.
QImage mapSharedPicture(int fd, int width, int height, qsizetype bytesPerLine,
                        QImage::Format format);

} // namespace quillane
