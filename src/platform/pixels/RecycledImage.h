#pragma once

#include <QImage>

namespace quillane {

// A premultiplied ARGB32 picture of this size whose pixel memory, when large, comes from a
// small process-wide store of blocks that earlier pictures gave back when the last QImage
// sharing them went away. A fresh block of tens of megabytes costs many plain copies in page
// faults; a returned one costs nothing. Any thread may take and give back. The contents are
// whatever the block held. A null picture when there is no memory for it.
QImage recycledImage(QSize size);

// Hands the blocks the store holds for reuse back to the system.
void releaseRecycledMemory();

} // namespace quillane
