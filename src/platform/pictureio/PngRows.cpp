#include "platform/pictureio/PngRows.h"
#include "platform/pictureio/PngUnfilter.h"

#include <QtEndian>
#include <atomic>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <memory>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <vector>

namespace quillane {

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFraming = 12; // length, type, CRC
constexpr std::size_t kLargestChunk = 0x7fffffff;
constexpr std::size_t kDataForSecondCore = std::size_t(4) << 20;

// Scratch memory of the decode, mapped on its own so that it goes back to the system at once
// and can use large pages: a 24 MP picture's rows take 100 MB or more, and faulting them in
// 4 KB at a time costs as much as a good part of the inflate.
class ScratchBlock {
public:
    explicit ScratchBlock(std::size_t size) : m_size(size) {
        void* block =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return;
        m_data = static_cast<uchar*>(block);
        madvise(block, size, MADV_HUGEPAGE);
    }
    ~ScratchBlock() {
        if (m_data)
            munmap(m_data, m_size);
    }
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;
    uchar* data() const { return m_data; }

private:
    uchar* m_data = nullptr;
    std::size_t m_size;
};

struct Chunk {
    const uchar* data; // the chunk's type, then its data
    std::size_t length;
};

// The image data chunks: the first run of IDAT chunks. Empty when there is none or a chunk
// is cut short.
std::vector<Chunk> imageDataChunks(const uchar* file, std::size_t size) {
    std::vector<Chunk> chunks;
    std::size_t at = kSignatureBytes;
    while (size - at >= kChunkFraming) {
        const std::size_t length = qFromBigEndian<quint32>(file + at);
        if (length > kLargestChunk || length > size - at - kChunkFraming)
            return {};
        const uchar* type = file + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0)
            chunks.push_back({type, length});
        else if (!chunks.empty())
            break;
        at += length + kChunkFraming;
    }
    return chunks;
}

bool crcsMatch(const std::vector<Chunk>& chunks) {
    for (const Chunk& chunk : chunks)
        if (libdeflate_crc32(0, chunk.data, chunk.length + 4) !=
            qFromBigEndian<quint32>(chunk.data + 4 + chunk.length))
            return false;
    return true;
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
};

// Inflates the zlib stream of `chunks` into exactly `out` bytes; the stream must end where
// the data does.
bool inflateWhole(const std::vector<Chunk>& chunks, uchar* out, std::size_t outBytes) {
    std::size_t inBytes = 0;
    for (const Chunk& chunk : chunks)
        inBytes += chunk.length;
    // One chunk is inflated where it lies; more are joined first, libdeflate wanting the
    // whole stream in one piece.
    std::unique_ptr<ScratchBlock> joined;
    const uchar* in = chunks.front().data + 4;
    if (chunks.size() > 1) {
        joined = std::make_unique<ScratchBlock>(inBytes);
        if (!joined->data())
            return false;
        uchar* to = joined->data();
        for (const Chunk& chunk : chunks) {
            std::memcpy(to, chunk.data + 4, chunk.length);
            to += chunk.length;
        }
        in = joined->data();
    }
    Decompressor decompressor;
    std::size_t used = 0;
    return decompressor.d &&
           libdeflate_zlib_decompress_ex(decompressor.d, in, inBytes, out, outBytes, &used,
                                         nullptr) == LIBDEFLATE_SUCCESS &&
           used == inBytes;
}

} // namespace

bool decodePngRows(const uchar* data, std::size_t size, int width, int height, int bytesPerPixel,
                   const std::function<void(int y, const uchar* row)>& takeRow) {
    if (!data || size < kSignatureBytes || width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return false;
    const std::vector<Chunk> chunks = imageDataChunks(data, size);
    if (chunks.empty())
        return false;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bytesPerPixel);
    const std::size_t stride = rowBytes + 1; // each row begins with its filter type
    ScratchBlock rows(stride * std::size_t(height));
    if (!rows.data())
        return false;
    // A large picture's checksums (over 100 MB of data for 24 MP) are summed on a second core
    // while the first inflates; a small one's, or when no thread can be had, here first.
    bool crcsGood = false;
    std::thread checking;
    if (size >= kDataForSecondCore) {
        try {
            checking = std::thread([&] { crcsGood = crcsMatch(chunks); });
        } catch (const std::system_error&) {
        }
    }
    if (!checking.joinable() && !(crcsGood = crcsMatch(chunks)))
        return false;
    const bool inflated = inflateWhole(chunks, rows.data(), stride * std::size_t(height));
    if (checking.joinable())
        checking.join();
    if (!inflated || !crcsGood)
        return false;
    for (int y = 0; y < height; ++y)
        if (rows.data()[std::size_t(y) * stride] > 4)
            return false;
    // Each row is unfiltered from the one above it, so one core does them in turn; a large
    // picture's rows are taken, in the same order, on a second core as they are done.
    std::atomic<int> unfiltered{0};
    const auto takeRows = [&] {
        for (int y = 0; y < height; ++y) {
            for (int done = unfiltered.load(std::memory_order_acquire); done <= y;
                 done = unfiltered.load(std::memory_order_acquire))
                unfiltered.wait(done, std::memory_order_acquire);
            takeRow(y, rows.data() + std::size_t(y) * stride + 1);
        }
    };
    std::thread taking;
    if (size >= kDataForSecondCore) {
        try {
            taking = std::thread(takeRows);
        } catch (const std::system_error&) {
        }
    }
    const std::vector<uchar> zeros(rowBytes, 0);
    const uchar* above = zeros.data();
    for (int y = 0; y < height; ++y) {
        uchar* row = rows.data() + std::size_t(y) * stride;
        unfilterPngRow(row[0], row + 1, above, rowBytes, bytesPerPixel);
        above = row + 1;
        unfiltered.store(y + 1, std::memory_order_release);
        unfiltered.notify_one();
    }
    if (taking.joinable())
        taking.join();
    else
        takeRows();
    return true;
}

bool streamPngRows(const uchar* data, std::size_t size, int width, int height, int bytesPerPixel,
                   const std::function<void(int y, const uchar* row)>& takeRow) {
    if (!data || size < kSignatureBytes || width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return false;
    const std::vector<Chunk> chunks = imageDataChunks(data, size);
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bytesPerPixel);
    const std::size_t stride = rowBytes + 1;
    if (chunks.empty() || stride > UINT32_MAX)
        return false;
    // The row being inflated and the one above it; above the first, zeros.
    std::vector<uchar> twoRows(2 * stride, 0);
    uchar* row = twoRows.data();
    uchar* above = twoRows.data() + stride;
    uchar spare = 0; // where a stream with more than the picture's rows is caught
    const auto stream = std::make_unique<inflate_state>();
    isal_inflate_init(stream.get());
    stream->crc_flag = ISAL_ZLIB; // the zlib header and checksum are checked too
    stream->next_out = row;
    stream->avail_out = quint32(stride);
    int y = 0;
    // One step of the inflate, and the row it completed if any; false on any fault.
    const auto step = [&](bool& progress) {
        const quint32 inBefore = stream->avail_in;
        const quint32 outBefore = stream->avail_out;
        if (isal_inflate(stream.get()) != ISAL_DECOMP_OK)
            return false;
        progress = stream->avail_in != inBefore || stream->avail_out != outBefore;
        if (stream->avail_out != 0)
            return true;
        if (y == height || row[0] > 4)
            return false;
        unfilterPngRow(row[0], row + 1, above + 1, rowBytes, bytesPerPixel);
        takeRow(y, row + 1);
        std::swap(row, above);
        stream->next_out = ++y < height ? row : &spare;
        stream->avail_out = y < height ? quint32(stride) : 1;
        return true;
    };
    bool progress = true;
    for (const Chunk& chunk : chunks) {
        if (libdeflate_crc32(0, chunk.data, chunk.length + 4) !=
            qFromBigEndian<quint32>(chunk.data + 4 + chunk.length))
            return false;
        stream->next_in = const_cast<uchar*>(chunk.data + 4);
        stream->avail_in = quint32(chunk.length);
        while (stream->avail_in > 0) {
            if (stream->block_state == ISAL_BLOCK_FINISH || !step(progress) || !progress)
                return false; // data after the stream's end, a fault, or a stream that stalls
        }
    }
    // What the inflate holds of the last data still comes out after it.
    while (stream->block_state != ISAL_BLOCK_FINISH && progress)
        if (!step(progress))
            return false;
    return y == height && stream->block_state == ISAL_BLOCK_FINISH;
}

} // namespace quillane
