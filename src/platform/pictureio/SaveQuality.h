#pragma once

#include <QString>

namespace quillane {

// The quality of the formats that let the user choose one (WebP, AVIF, JPEG XL), as the
// encoders take it: 1 (smallest file) to 99 lossy, 100 lossless. The default keeps photos
// visually unchanged at a fraction of a lossless file's size.
inline constexpr int kMinimumSaveQuality = 1;
inline constexpr int kMaximumLossyQuality = 99;
inline constexpr int kLosslessSaveQuality = 100;
inline constexpr int kDefaultSaveQuality = 90;

// One format's choice as the user makes it: a lossy quality, kept while lossless is chosen so
// that switching back finds it again.
struct FormatQuality {
    int quality = kDefaultSaveQuality; // 1 to 99
    bool lossless = false;
    bool operator==(const FormatQuality&) const = default;
    // The encoder's quality: 100 when lossless, else the lossy quality brought into 1..99.
    int encoderQuality() const;
};

// The choices for every format that takes one; lossy at the default quality unless changed.
struct SaveQualities {
    FormatQuality webp;
    FormatQuality avif;
    FormatQuality jxl;
    bool operator==(const SaveQualities&) const = default;
    // The encoder's quality for a file of `extension` (lower case); the default for a format
    // that takes none.
    int encoderQualityFor(const QString& extension) const;
};

} // namespace quillane
