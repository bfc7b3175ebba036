#pragma once

#include "platform/pictureio/AnimationFrames.h"

namespace quillane {

// Animated PNG (the acTL, fcTL and fdAT chunks), which Qt's PNG reader does not play: each
// frame is handed to that reader as a PNG of its own (the file's header chunks, the frame's
// size, its data as IDAT) and composed onto the canvas with the frame's blend and dispose
// operations. Null when `device` holds no animated PNG or its canvas is over the budget.
std::unique_ptr<AnimationFrames> openApng(QIODevice& device, qint64 pixelBudget);

// The frames that the acTL chunk of the PNG in `device` states (before its picture data);
// 1 when it has none. Reads chunk headers only.
int apngFrameCount(QIODevice& device);

} // namespace quillane
