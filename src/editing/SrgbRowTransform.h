#pragma once

#include <QColorSpace>
#include <QtGlobal>
#include <array>
#include <memory>

namespace quillane {

// Converts opaque 32-bit rows of a matrix-and-curves colour space (Display P3, Adobe RGB, the
// profiles of cameras and phones) to sRGB with three tables and a matrix. Qt's own transform
// does the same work through general code several times slower, and the screen copy of every
// shown picture pays for it. The tables and the matrix are read from Qt's transform itself, and
// the result is checked against it over a spread of colours before it is used, so that the two
// never disagree by more than a level.
class SrgbRowTransform {
public:
    // The transform for `space`, or null when Qt's own transform must be used (a space this one
    // cannot reproduce to within a level).
    static std::unique_ptr<SrgbRowTransform> derive(const QColorSpace& space);

    // `count` pixels of `from` (opaque RGB32 or premultiplied ARGB32 with alpha 255) converted
    // into `to`; the two may be the same.
    void convert(const quint32* from, quint32* to, int count) const;

    // Table positions for a linear value in [0, 1]; 14 bits keep the darkest sRGB levels exact.
    static constexpr int EncodeSteps = 1 << 14;

private:
    SrgbRowTransform() = default;

    std::array<std::array<float, 256>, 3> m_decode{}; // file values to linear, per channel
    std::array<float, 9> m_matrix{};                  // linear in the file's space to linear sRGB
    std::array<quint8, EncodeSteps + 1> m_encode{};   // linear sRGB to sRGB values
};

} // namespace quillane
