#pragma once

#include <QImage>
#include <array>

namespace quillane {

// What an operation that treats every colour channel alike makes of each value of an opaque
// pixel's channel.
using ChannelTable = std::array<uchar, 256>;

// The pixel operation for the pixels the table does not cover: pixels(from, to, count).
using PixelRun = void (*)(const quint32* from, quint32* to, int count, const void* context);

// Writes target from source with both cores, like mapPixels: opaque pixels get their colour
// channels looked up in `table`, and every other pixel goes through `others`. On processors
// without 64-byte table lookups, every pixel goes through `others`, which must therefore give
// exactly what the table holds for an opaque pixel. A lookup costs far less than the
// arithmetic it replaces, so the pass runs at the speed of memory.
void mapThroughTable(const QImage& source, QImage& target, const ChannelTable& table,
                     PixelRun others, const void* context);

} // namespace quillane
