/*
 * Builds a fast converter to sRGB for one colour space by sampling Qt's own transforms. derive
 * reads per-channel decode tables from a grey ramp taken into the space's linear form, a 3×3
 * matrix from small steps taken into linear sRGB, and an encode table from the sRGB curve. It then
 * converts a cube of probe colours both ways and returns null if any channel differs by more than
 * one level. convert puts each pixel through the decode tables, the matrix and the clamped encode
 * lookup.
 */
#include "editing/SrgbRowTransform.h"

#include <QColor>
#include <QColorTransform>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

double srgbEncode(double linear) {
    // The sRGB curve: linear below 0.0031308, a 1/2.4 power above it. For example, 0.5 encodes to
    // about 0.735, which is level 188.
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// A cube of colours, every channel at 17 levels, with the darks dense where errors show most.
QImage probeColours() {
    constexpr int Levels[] = {0, 1, 2, 4, 8, 16, 32, 48, 64, 96, 128, 160, 192, 208, 224, 240, 255};
    constexpr int N = int(std::size(Levels));
    // 289 × 17 pixels: red and green pick the column (r·17 + g) and blue picks the row.
    QImage image(N * N, N, QImage::Format_RGB32);
    for (int r = 0; r < N; ++r)
        for (int g = 0; g < N; ++g)
            for (int b = 0; b < N; ++b)
                image.setPixel(r * N + g, b, qRgb(Levels[r], Levels[g], Levels[b]));
    return image;
}

// Reads b at a's size, so callers pass two images of the same size. Alpha is not compared.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                                std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x]))});
    }
    return largest;
}

} // namespace

std::unique_ptr<SrgbRowTransform> SrgbRowTransform::derive(const QColorSpace& space) {
    // Null sends the caller back to Qt's own transform.
    if (!space.isValid())
        return nullptr;
    const QColorSpace linearSpace =
        space.withTransferFunction(QColorSpace::TransferFunction::Linear);
    if (!linearSpace.isValid())
        return nullptr;
    std::unique_ptr<SrgbRowTransform> transform(new SrgbRowTransform);

    // The curves: a grey through the space's own primaries only meets its curve.
    const QColorTransform toLinear = space.transformationToColorSpace(linearSpace);
    // A grey converts each channel through its own curve only, so the table index is the 8-bit
    // channel value.
    for (int v = 0; v < 256; ++v) {
        const QColor linear = toLinear.map(QColor::fromRgbF(v / 255.0f, v / 255.0f, v / 255.0f));
        transform->m_decode[0][v] = linear.redF();
        transform->m_decode[1][v] = linear.greenF();
        transform->m_decode[2][v] = linear.blueF();
    }

    // The matrix, one column per primary, measured around mid grey so that no probe leaves
    // the range that Qt clips to: column = (map(grey + d e) - map(grey)) / d.
    const QColorTransform toSrgbLinear =
        linearSpace.transformationToColorSpace(QColorSpace::SRgbLinear);
    // The probes reach at most 0.65 per channel, well inside [0, 1].
    constexpr float Grey = 0.45f, Step = 0.2f;
    const QColor base = toSrgbLinear.map(QColor::fromRgbF(Grey, Grey, Grey));
    for (int column = 0; column < 3; ++column) {
        float probe[3] = {Grey, Grey, Grey};
        probe[column] += Step;
        const QColor moved = toSrgbLinear.map(QColor::fromRgbF(probe[0], probe[1], probe[2]));
        // Row-major: m_matrix[row·3 + column], where each row is one sRGB output channel.
        transform->m_matrix[column] = (moved.redF() - base.redF()) / Step;
        transform->m_matrix[3 + column] = (moved.greenF() - base.greenF()) / Step;
        transform->m_matrix[6 + column] = (moved.blueF() - base.blueF()) / Step;
    }

    // EncodeSteps + 1 entries: entry i holds the sRGB level for linear i / 16384, both ends
    // included.
    for (int i = 0; i <= EncodeSteps; ++i)
        transform->m_encode[i] = quint8(std::lround(srgbEncode(double(i) / EncodeSteps) * 255));

    // Used only where it gives what Qt's transform gives.
    QImage ours = probeColours();
    QImage theirs = ours.copy();
    theirs.setColorSpace(space);
    theirs.convertToColorSpace(QColorSpace::SRgb);
    // ours is converted in place as a single run: 32-bit rows have no padding, so byte count / 4
    // is the pixel count.
    transform->convert(reinterpret_cast<const quint32*>(ours.constBits()),
                       reinterpret_cast<quint32*>(ours.bits()), int(ours.sizeInBytes() / 4));
    // Qt's result is compared as RGB32, in the same layout as ours.
    if (largestDifference(ours, theirs.convertToFormat(QImage::Format_RGB32)) > 1)
        return nullptr;
    return transform;
}

void SrgbRowTransform::convert(const quint32* from, quint32* to, int count) const {
    const float* const decodeRed = m_decode[0].data();
    const float* const decodeGreen = m_decode[1].data();
    const float* const decodeBlue = m_decode[2].data();
    const float* const m = m_matrix.data();
    const quint8* const encode = m_encode.data();
    const auto index = [](float linear) {
        // Clamps, then rounds to the nearest step: linear 0.5 gives 8192.5, truncated to entry
        // 8192.
        return int(std::clamp(linear, 0.0f, 1.0f) * float(EncodeSteps) + 0.5f);
    };
    for (int i = 0; i < count; ++i) {
        // Each pixel is read in full before its slot is written, so from and to may be the same
        // buffer. The input alpha is ignored and the output is always opaque.
        const quint32 pixel = from[i];
        const float r = decodeRed[(pixel >> 16) & 0xff];
        const float g = decodeGreen[(pixel >> 8) & 0xff];
        const float b = decodeBlue[pixel & 0xff];
        const quint32 red = encode[index(m[0] * r + m[1] * g + m[2] * b)];
        const quint32 green = encode[index(m[3] * r + m[4] * g + m[5] * b)];
        const quint32 blue = encode[index(m[6] * r + m[7] * g + m[8] * b)];
        to[i] = 0xff000000u | red << 16 | green << 8 | blue;
    }
}

} // namespace quillane
