#pragma once

#include <QImage>
#include <QList>

namespace quillane {

// Hands out target pictures that no other QImage shares, so that a hot path can write a whole
// picture without allocating a fresh buffer every time (a fresh buffer of tens of megabytes
// costs many times a plain copy in page faults).
//
// A slider step, for example:
//
//     QImage& buffer = pool.acquire(committed.size());
//     filter.outputInto(buffer);   // writes into the pooled buffer, no allocation
//     working = buffer;            // shallow copies: the buffer is now shared,
//     mirror = working;            // so the pool will not hand it out again
//
// On the next step the buffer that `working` held before is no longer shared (working and
// mirror moved on), so the pool hands it out again: the steps ping-pong between two buffers.
// With three slots a third picture (say the committed copy, after a commit) may keep one
// buffer for itself without the others allocating.
//
// Rules: write into the returned picture before the next acquire() (a later acquire() may
// hand out the same slot again while it is still unshared), and take copies of it only by
// assignment. The pool keeps its buffers until clear() or its destruction.
class ImageBufferPool {
public:
    explicit ImageBufferPool(int slotCount = 3);

    // A picture of exactly this size and format that no other QImage shares. Its contents are
    // whatever the buffer held before. An empty size gives an empty picture.
    QImage& acquire(QSize size, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

    // Lets go of every buffer (the pictures that share them keep theirs).
    void clear();

private:
    QList<QImage> m_slots;
    QImage m_empty;
    qsizetype m_nextShared = 0;
};

} // namespace quillane
