/*
 * Hands out large pixel buffers from a process-wide pool of given-back blocks, falling back to
 * fresh 64-byte-aligned memory. Each QImage built on a block carries a heap copy of it as cleanup
 * info; when the image goes, giveBack returns the block to the Store, which evicts its oldest
 * blocks to stay under MaxBytesHeld and frees memory outside its lock.
 */
#include "platform/pixels/RecycledImage.h"
#include "platform/pixels/TargetImage.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace quillane {

namespace {

// Small pictures come from the allocator's own pools already; the store is for the large.
constexpr qint64 MinBytes = qint64(4) << 20;
// Enough for the pictures a slider drag on a very large picture keeps cycling through.
constexpr qint64 MaxBytesHeld = qint64(1536) << 20;
constexpr size_t Alignment = 64;

struct Block {
    void* data;
    qint64 bytes;
};

struct Store {
    std::mutex mutex;
    std::deque<Block> blocks; // oldest first
    qint64 held = 0;

    // The smallest block that fits without wasting more than half the need again.
    std::optional<Block> take(qint64 needed) {
        std::lock_guard lock(mutex);
        auto best = blocks.end();
        for (auto it = blocks.begin(); it != blocks.end(); ++it) {
            // For a need of 40 MB a block of 40 to 60 MB qualifies, and the smallest such one
            // wins.
            if (it->bytes >= needed && it->bytes <= needed + needed / 2 &&
                (best == blocks.end() || it->bytes < best->bytes))
                best = it;
        }
        if (best == blocks.end())
            return std::nullopt;
        const Block block = *best;
        blocks.erase(best);
        held -= block.bytes;
        return block;
    }

    void giveBack(Block block) {
        std::unique_lock lock(mutex);
        // A block larger than the whole allowance is never kept.
        if (block.bytes > MaxBytesHeld) {
            lock.unlock();
            std::free(block.data);
            return;
        }
        std::vector<void*> dropped;
        // Oldest blocks go first until the newcomer fits; they are freed after unlocking, so other
        // threads wait only for the list changes.
        while (held + block.bytes > MaxBytesHeld && !blocks.empty()) {
            dropped.push_back(blocks.front().data);
            held -= blocks.front().bytes;
            blocks.pop_front();
        }
        blocks.push_back(block);
        held += block.bytes;
        lock.unlock();
        for (void* data : dropped)
            std::free(data);
    }

    void clear() {
        std::unique_lock lock(mutex);
        std::deque<Block> all;
        all.swap(blocks);
        held = 0;
        lock.unlock();
        for (const Block& block : all)
            std::free(block.data);
    }
};

Store& store() {
    static Store* instance = new Store; // outlives every picture, even static ones
    return *instance;
}

// Called by QImage when its pixel data goes; info is the Block allocated in recycledImage, deleted
// here once its contents are stored.
void giveBack(void* info) {
    auto* block = static_cast<Block*>(info);
    store().giveBack(*block);
    delete block;
}

} // namespace

QImage recycledImage(QSize size) {
    if (size.isEmpty())
        return QImage();
    const qint64 bytes = qint64(size.width()) * 4 * size.height();
    if (bytes < MinBytes)
        return QImage(size, PixelFormat);
    Block block{nullptr, 0};
    if (const auto reused = store().take(bytes)) {
        block = *reused;
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment: 1001 x 4 x 1100 =
        // 4,404,400 bytes rounds to 4,404,416.
        const qint64 rounded =
            (bytes + qint64(Alignment) - 1) / qint64(Alignment) * qint64(Alignment);
        block = {std::aligned_alloc(Alignment, size_t(rounded)), rounded};
        if (!block.data)
            return QImage();
    }
    return QImage(static_cast<uchar*>(block.data), size.width(), size.height(),
                  qsizetype(size.width()) * 4, PixelFormat, &giveBack, new Block(block));
}

void releaseRecycledMemory() {
    store().clear();
}

} // namespace quillane
