#include "platform/pictureio/PngCodec.h"
#include "platform/pictureio/ColourConversion.h"
#include "platform/pictureio/DecodedPixels.h"
#include "platform/pictureio/EncodedBytes.h"
#include "platform/pictureio/PictureCodecs.h"
#include "platform/pictureio/PngPixels.h"
#include "platform/pictureio/PngRows.h"
#include "platform/pictureio/RowReduction.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <spng.h>
#include <system_error>
#include <vector>
#include <zlib.h>

namespace quillane {

namespace {

constexpr std::size_t kSignatureBytes = 8;
// A colour profile or any other chunk before the pixels is at most this big; more is no
// picture of ours (and libspng would otherwise keep what it reads).
constexpr std::size_t kChunkLimit = std::size_t(64) << 20;

void appendChunk(QByteArray& png, const char type[4], const QByteArray& data) {
    QByteArray chunk(type, 4);
    chunk += data;
    uchar length[4];
    qToBigEndian(quint32(data.size()), length);
    uchar crc[4];
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()))),
        crc);
    png += QByteArray(reinterpret_cast<const char*>(length), 4) + chunk +
           QByteArray(reinterpret_cast<const char*>(crc), 4);
}

// The kinds of PNG decoded here; the rest is left to Qt.
enum class Kind { Other, Rgb8, Rgba8, Rgb16, Rgba16 };

Kind kindOf(const spng_ihdr& header, bool hasTransparentColour) {
    if (header.interlace_method != SPNG_INTERLACE_NONE || header.width == 0 || header.height == 0)
        return Kind::Other;
    if (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR && !hasTransparentColour)
        return header.bit_depth == 8    ? Kind::Rgb8
               : header.bit_depth == 16 ? Kind::Rgb16
                                        : Kind::Other;
    if (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
        return header.bit_depth == 8    ? Kind::Rgba8
               : header.bit_depth == 16 ? Kind::Rgba16
                                        : Kind::Other;
    return Kind::Other;
}

int bytesPerPixel(Kind kind) {
    switch (kind) {
    case Kind::Rgb8:
        return 3;
    case Kind::Rgba8:
        return 4;
    case Kind::Rgb16:
        return 6;
    case Kind::Rgba16:
        return 8;
    case Kind::Other:
        break;
    }
    return 0;
}

// One decoded row, as the file stores it, as the pixels Qt's decoder and its conversion to
// premultiplied ARGB32 make of it.
void convertRow(Kind kind, const uchar* in, QRgb* out, int width) {
    switch (kind) {
    case Kind::Rgb8:
        pngRgb8Row(in, out, width);
        break;
    case Kind::Rgba8:
        pngRgba8Row(in, out, width);
        break;
    case Kind::Rgb16:
        pngRgb16Row(in, out, width);
        break;
    case Kind::Rgba16:
        pngRgba16Row(in, out, width);
        break;
    case Kind::Other:
        break;
    }
}

struct SpngContext {
    spng_ctx* ctx = spng_ctx_new(0);
    ~SpngContext() { spng_ctx_free(ctx); }
};

// The pixels of a PNG of `kind`, decoded row by row into `picture`; false on any fault.
bool decodeRows(spng_ctx* ctx, Kind kind, QImage& picture) {
    if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RAW, SPNG_DECODE_PROGRESSIVE) != 0)
        return false;
    const std::size_t rowBytes = std::size_t(picture.width()) * std::size_t(bytesPerPixel(kind));
    std::vector<uchar> row(rowBytes);
    for (int y = 0; y < picture.height(); ++y) {
        const int result = spng_decode_row(ctx, row.data(), rowBytes);
        if (result != 0 && !(result == SPNG_EOI && y == picture.height() - 1))
            return false;
        convertRow(kind, row.data(), reinterpret_cast<QRgb*>(picture.scanLine(y)), picture.width());
    }
    return true;
}

constexpr qint64 kPixelsForSecondCore = 1'000'000;

// The picture's memory, made on a thread of its own when it is large and a thread can be had,
// else when it is asked for.
std::future<QImage> allocateAside(QSize size, PixelBufferProvider* buffers) {
    const auto allocate = [size, buffers] { return allocateDecodedPicture(size, buffers); };
    if (qint64(size.width()) * size.height() >= kPixelsForSecondCore) {
        try {
            return std::async(std::launch::async, allocate);
        } catch (const std::system_error&) {
        }
    }
    return std::async(std::launch::deferred, allocate);
}

// The same, the image data inflated as one block: much faster, but only for a sound file.
// The picture is asked of `target` once the rows are ready; when it has none, nothing is
// written and the caller, seeing that, decodes otherwise.
bool decodeWhole(const EncodedBytes& bytes, Kind kind, QSize size,
                 const std::function<QImage&()>& target) {
    return decodePngRows(bytes.data(), bytes.size(), size.width(), size.height(),
                         bytesPerPixel(kind), [&](int y, const uchar* row) {
                             if (QImage& picture = target(); !picture.isNull())
                                 convertRow(kind, row, reinterpret_cast<QRgb*>(picture.scanLine(y)),
                                            size.width());
                         });
}

// What the header and the chunks before the pixels say: the kind of PNG decoded here, its
// size, and whether libspng found them sound (else only its own row decoder, which then
// fails, and Qt may read the file).
struct PngLayout {
    Kind kind = Kind::Other;
    QSize size;
    bool soundSoFar = false;
};

// False for a file this codec leaves to Qt.
bool readLayout(spng_ctx* ctx, const EncodedBytes& bytes, PngLayout& layout) {
    if (!ctx || spng_set_png_buffer(ctx, bytes.data(), bytes.size()) != 0)
        return false;
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_chunk_limits(ctx, kChunkLimit, kChunkLimit);
    spng_ihdr header{};
    if (spng_get_ihdr(ctx, &header) != 0)
        return false;
    spng_trns transparent{};
    const int transparency = spng_get_trns(ctx, &transparent);
    layout.kind = kindOf(header, transparency == 0);
    if (layout.kind == Kind::Other || header.width > quint32(INT_MAX) ||
        header.height > quint32(INT_MAX))
        return false;
    layout.size = QSize(int(header.width), int(header.height));
    layout.soundSoFar = transparency == 0 || transparency == SPNG_ECHUNKAVAIL;
    return true;
}

// A first look at a PNG is reduced only when it is large: inflating costs the same either
// way, and a smaller picture's whole decode is soon done and needs no second one.
constexpr qint64 kWholeUpToPixels = 4'000'000;

// The largest whole factor that still leaves a pixel for each one the picture takes when
// fitted into `cover`.
int reductionFactor(QSize size, QSize cover) {
    const double shown =
        std::min(double(cover.width()) / size.width(), double(cover.height()) / size.height());
    if (!(shown > 0) || shown >= 1)
        return 1;
    return std::clamp(int(std::floor(1 / shown + 1e-9)), 1, RowReduction::kLargestFactor);
}

} // namespace

QColorSpace pngColourSpaceAsQtReads(const uchar* data, std::size_t size) {
    if (size < kSignatureBytes + 25)
        return {};
    QByteArray png(reinterpret_cast<const char*>(data), int(kSignatureBytes));
    std::size_t at = kSignatureBytes;
    QByteArray header;
    QByteArray colourChunks;
    while (at + 12 <= size) {
        const std::size_t length = qFromBigEndian<quint32>(data + at);
        const QByteArrayView type(reinterpret_cast<const char*>(data + at + 4), 4);
        if (length > size - at - 12 || type == "IDAT")
            break;
        const QByteArray whole(reinterpret_cast<const char*>(data + at), int(length + 12));
        if (type == "IHDR" && length == 13)
            header = whole.mid(8, 13);
        else if (type == "iCCP" || type == "sRGB" || type == "gAMA" || type == "cHRM")
            colourChunks += whole;
        at += length + 12;
    }
    if (header.isEmpty())
        return {};
    // One pixel of the same kind, not interlaced, all zero.
    header.replace(0, 8, QByteArray("\0\0\0\1\0\0\0\1", 8));
    header[12] = 0;
    appendChunk(png, "IHDR", header);
    png += colourChunks;
    const QByteArray scanline(1 + 8, '\0'); // the filter byte and at most 8 bytes of pixel
    uLongf packedSize = compressBound(uLong(scanline.size()));
    QByteArray packed(int(packedSize), '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(scanline.constData()),
                 uLong(scanline.size())) != Z_OK)
        return {};
    packed.truncate(int(packedSize));
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read().colorSpace();
}

QImage decodePngPicture(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                        PixelBufferProvider* buffers) {
    const qint64 start = device.pos();
    // Whatever is not decoded here, a damaged file included, is Qt's to decode or refuse, as
    // it always was.
    const auto byQt = [&]() -> QImage {
        return device.seek(start) ? decodeWithQtPlugin(device, format, pixelBudget, buffers)
                                  : QImage();
    };
    QImage picture;
    {
        const EncodedBytes bytes(device);
        SpngContext spng;
        PngLayout layout;
        if (!readLayout(spng.ctx, bytes, layout))
            return byQt();
        const QSize size = layout.size;
        if (!fitsPixelBudget(size, pixelBudget))
            return {}; // refused from the header, before any pixel is allocated
        // A large picture's memory (for the helper, 100 MB of shared pages at 24 MP) is made
        // ready on a second core while the first inflates the image data.
        std::future<QImage> allocating = allocateAside(size, buffers);
        const auto allocated = [&]() -> QImage& {
            if (allocating.valid())
                picture = allocating.get();
            return picture;
        };
        const bool whole = layout.soundSoFar && decodeWhole(bytes, layout.kind, size, allocated);
        if (allocated().isNull())
            return byQt();
        if (!whole && !decodeRows(spng.ctx, layout.kind, picture))
            return byQt();
        picture.setColorSpace(pngColourSpaceAsQtReads(bytes.data(), bytes.size()));
    }
    picture.setColorSpace(pngColourSpace(picture.colorSpace(), device, start));
    return picture;
}

QImage decodeReducedPng(QIODevice& device, qint64 pixelBudget, QSize cover, QSize& fullSize) {
    const qint64 start = device.pos();
    QImage reduced;
    QSize size;
    {
        const EncodedBytes bytes(device);
        SpngContext spng;
        PngLayout layout;
        if (!readLayout(spng.ctx, bytes, layout) || !layout.soundSoFar)
            return {};
        size = layout.size;
        const int factor = reductionFactor(size, cover);
        if (!fitsPixelBudget(size, pixelBudget) || factor < 2 ||
            qint64(size.width()) * size.height() <= kWholeUpToPixels)
            return {};
        reduced =
            QImage(RowReduction::reducedSize(size, factor), QImage::Format_ARGB32_Premultiplied);
        if (reduced.isNull())
            return {};
        RowReduction reduction(size, factor, reduced);
        std::vector<QRgb> converted(std::size_t(size.width()));
        if (!streamPngRows(bytes.data(), bytes.size(), size.width(), size.height(),
                           bytesPerPixel(layout.kind), [&](int y, const uchar* row) {
                               convertRow(layout.kind, row, converted.data(), size.width());
                               reduction.addRow(y, converted.data());
                           }))
            return {};
        reduced.setColorSpace(pngColourSpaceAsQtReads(bytes.data(), bytes.size()));
    }
    reduced.setColorSpace(pngColourSpace(reduced.colorSpace(), device, start));
    fullSize = size;
    return reduced;
}

} // namespace quillane
