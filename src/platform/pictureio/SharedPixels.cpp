/*
 * Wraps a Linux memfd as pixel memory that can be shared. createSharedMemory makes the block,
 * writeSharedBytes and readSharedBytes move bytes at offsets, and sealSharedMemorySize fixes its
 * size. hasSealedSize lets the receiving side check that seal and the size, and mapSharedPicture
 * maps the block into a QImage. Writes that grow the block must come before sealing, since the
 * grow seal makes ftruncate fail.
 */
#include "platform/pictureio/SharedPixels.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillane {

namespace {
struct Mapping {
    void* address;
    std::size_t length;
};

// QImage's cleanup callback: munmap needs the address and length kept in the heap Mapping, which
// is freed here too.
void unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}
} // namespace

int createSharedMemory(std::size_t bytes) {
    const int fd = memfd_create("quillane-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    // The new block's bytes read as zero; on failure the descriptor is closed so that none leaks.
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool writeSharedBytes(int fd, std::size_t at, QByteArrayView bytes) {
    const std::size_t end = at + std::size_t(bytes.size());
    struct stat info {};
    // The block only grows here; a block already larger keeps its size.
    if (fstat(fd, &info) != 0 ||
        (std::size_t(info.st_size) < end && ftruncate(fd, off_t(end)) != 0))
        return false;
    std::size_t written = 0;
    while (written < std::size_t(bytes.size())) {
        const ssize_t n = pwrite(fd, bytes.data() + written, std::size_t(bytes.size()) - written,
                                 off_t(at + written));
        // A short write continues the loop from where it stopped, and an interrupted call is
        // retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += std::size_t(n);
    }
    return true;
}

QByteArray readSharedBytes(int fd, std::size_t at, std::size_t size) {
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    std::size_t read = 0;
    while (read < size) {
        const ssize_t n = pread(fd, bytes.data() + read, size - read, off_t(at + read));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the block ended before the requested bytes were read, which gives an empty
        // array.
        if (n <= 0)
            return {};
        read += std::size_t(n);
    }
    return bytes;
}

bool sealSharedMemorySize(int fd) {
    return fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0;
}

bool hasSealedSize(int fd, std::size_t bytes) {
    const int seals = fcntl(fd, F_GET_SEALS);
    struct stat info {};
    // Only the shrink seal is checked, so the size confirmed here cannot drop afterwards.
    return seals >= 0 && (seals & F_SEAL_SHRINK) && fstat(fd, &info) == 0 &&
           S_ISREG(info.st_mode) && std::size_t(info.st_size) >= bytes;
}

QImage mapSharedPicture(int fd, int width, int height, qsizetype bytesPerLine,
                        QImage::Format format) {
    if (width <= 0 || height <= 0 || bytesPerLine <= 0)
        return {};
    const std::size_t length = std::size_t(bytesPerLine) * std::size_t(height);
    void* address = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED)
        return {};
    auto* mapping = new Mapping{address, length};
    QImage image(static_cast<uchar*>(address), width, height, bytesPerLine, format, unmap, mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

} // namespace quillane
