#pragma once

namespace quillane {

// The quality of the formats that let the user choose one (WebP, AVIF, JPEG XL): 1 (smallest
// file) to 99 lossy, 100 lossless. The default keeps photos visually unchanged at a fraction
// of a lossless file's size.
inline constexpr int kMinimumSaveQuality = 1;
inline constexpr int kLosslessSaveQuality = 100;
inline constexpr int kDefaultSaveQuality = 90;

} // namespace quillane
