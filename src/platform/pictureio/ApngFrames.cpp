/*
 * Plays animated PNG files by splitting each frame out as a PNG of its own that Qt's reader can
 * decode, then composing it onto a canvas that persists between frames. openApng reads the whole
 * device, and ApngFrames::parse walks the chunks once. It keeps the IHDR data and the chunks every
 * frame shares, and makes one FramePart per fcTL whose data views point into the kept file bytes.
 * Each next() call undoes the previous frame's dispose operation, decodes the current frame
 * through decodeFrame and blends it with compose. apngFrameCount reads only chunk headers, up to
 * acTL, to report the stated frame count.
 */
#include "platform/pictureio/ApngFrames.h"
#include "platform/pictureio/DecodedPixels.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <QList>
#include <array>
#include <cstring>

namespace quillane {

namespace {

// kSignatureSize leaves out the literal's terminating null, so only the eight signature bytes are
// compared or copied.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qsizetype kSignatureSize = 8;

// PNG stores every integer big-endian; the bytes go through uchar so that values above 127 are not
// sign-extended.
quint32 bigEndian32(const char* bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

quint16 bigEndian16(const char* bytes) {
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint16(b[0] << 8 | b[1]);
}

void appendBigEndian32(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// PNG's CRC-32 (ISO 3309), over a chunk's type and data.
quint32 pngCrc(QByteArrayView bytes) {
    // Built once, on the first call, from the reflected polynomial; after that, each byte costs
    // one table lookup.
    static const auto table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    // The register starts at all ones and is inverted at the end, as PNG's CRC requires.
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// Writes length, type, data and CRC in that order; the CRC starts at `start`, after the length,
// because it covers only the type and the data.
void appendChunk(QByteArray& out, const char* type, QByteArrayView data) {
    appendBigEndian32(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4).append(data);
    appendBigEndian32(out, pngCrc(QByteArrayView(out).sliced(start)));
}

enum Dispose : quint8 { DisposeNone = 0, DisposeBackground = 1, DisposePrevious = 2 };
enum Blend : quint8 { BlendSource = 0, BlendOver = 1 };

struct FramePart {
    QRect rect;
    int delay = 0; // ms
    quint8 dispose = DisposeNone;
    quint8 blend = BlendSource;
    QList<QByteArrayView> data; // the frame's compressed data, in order
};

// `top` laid over `bottom`, both premultiplied; `rest` is 255 minus the top's alpha.
QRgb laidOver(QRgb top, QRgb bottom, uint rest) {
    QRgb result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint below = (bottom >> shift) & 0xff;
        const uint channel = ((top >> shift) & 0xff) + (below * rest + 127) / 255;
        result |= QRgb(qMin(channel, 255u)) << shift;
    }
    return result;
}

// Copies `source` into `canvas` at `at`, or lays it over what is there (both premultiplied).
void compose(QImage& canvas, const QImage& source, QPoint at, bool over) {
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(at.y() + y)) + at.x();
        if (!over) {
            std::memcpy(out, in, std::size_t(source.width()) * sizeof(QRgb));
            continue;
        }
        for (int x = 0; x < source.width(); ++x) {
            const uint alpha = qAlpha(in[x]);
            if (alpha == 255)
                out[x] = in[x];
            else if (alpha != 0 || in[x] != 0)
                out[x] = laidOver(in[x], out[x], 255 - alpha);
        }
    }
}

class ApngFrames : public AnimationFrames {
public:
    ApngFrames(QByteArray file, qint64 pixelBudget)
        : m_file(std::move(file)), m_pixelBudget(pixelBudget) {}

    // Reads the chunks; false when they are not a sound animated PNG.
    bool parse() {
        if (!m_file.startsWith(QByteArrayView(kSignature, kSignatureSize)))
            return false;
        bool headerSeen = false, animationSeen = false, pictureDataSeen = false;
        bool defaultIsFrame = false;
        qsizetype pos = kSignatureSize;
        // Every chunk takes at least 12 bytes: length, type and CRC. The CRCs of the file's own
        // chunks are not checked.
        while (pos + 12 <= m_file.size()) {
            const quint32 length = bigEndian32(m_file.constData() + pos);
            // The length is compared with the bytes that remain, so the data and CRC lie inside
            // the file and `pos` cannot overflow.
            if (length > quint32(m_file.size() - pos - 12))
                return false;
            const QByteArrayView type(m_file.constData() + pos + 4, 4);
            const char* data = m_file.constData() + pos + 8;
            const QByteArrayView whole(m_file.constData() + pos, qsizetype(length) + 12);
            pos += qsizetype(length) + 12;
            if (!headerSeen) {
                if (type != "IHDR" || length != 13)
                    return false;
                headerSeen = true;
                m_header = QByteArray(data, 13);
                // Capped at 2^30 so the int conversion stays positive; fitsPixelBudget rejects
                // large canvases after the loop.
                m_canvasSize = QSize(int(qMin(bigEndian32(data), 1u << 30)),
                                     int(qMin(bigEndian32(data + 4), 1u << 30)));
            } else if (type == "acTL" && !pictureDataSeen && length == 8) {
                animationSeen = true;
                m_plays = int(qMin(bigEndian32(data + 4), quint32(1) << 30));
            } else if (type == "fcTL" && length == 26) {
                if (m_frames.size() >= kMaxAnimationFrames)
                    return false;
                FramePart part;
                const quint32 width = bigEndian32(data + 4), height = bigEndian32(data + 8);
                const quint32 x = bigEndian32(data + 12), y = bigEndian32(data + 16);
                // The sums are taken in 64 bits, so an offset near 2^32 cannot wrap round and pass
                // the bounds check.
                if (width == 0 || height == 0 ||
                    quint64(x) + width > quint64(m_canvasSize.width()) ||
                    quint64(y) + height > quint64(m_canvasSize.height()))
                    return false;
                part.rect = QRect(int(x), int(y), int(width), int(height));
                const quint16 numerator = bigEndian16(data + 20);
                const quint16 denominator = bigEndian16(data + 22);
                // The delay is numerator/denominator seconds, with 0 treated as 100. Example: 1/10
                // gives 100 ms; 3/0 gives 30 ms.
                part.delay = numerator * 1000 / (denominator == 0 ? 100 : denominator);
                part.dispose = quint8(data[24]);
                part.blend = quint8(data[25]);
                if (part.dispose > DisposePrevious || part.blend > BlendOver)
                    return false;
                // An fcTL before any IDAT describes the default picture, which makes that picture
                // frame 0.
                if (!pictureDataSeen) {
                    // The default picture is the first frame: it covers the canvas.
                    if (part.rect != QRect(QPoint(0, 0), m_canvasSize))
                        return false;
                    defaultIsFrame = true;
                }
                m_frames.append(part);
            } else if (type == "IDAT") {
                pictureDataSeen = true;
                // IDAT data belongs to frame 0 only while that frame is the default picture and no
                // later fcTL has been read. Otherwise the still picture is not part of the
                // animation and its data is ignored.
                if (defaultIsFrame && m_frames.size() == 1)
                    m_frames.back().data.append(QByteArrayView(data, length));
            } else if (type == "fdAT") {
                // The first four bytes of fdAT are a sequence number, dropped here and not
                // checked. fdAT cannot extend the default-picture frame, whose data comes from
                // IDAT.
                if (m_frames.isEmpty() || length <= 4 || (defaultIsFrame && m_frames.size() == 1))
                    return false;
                m_frames.back().data.append(QByteArrayView(data + 4, length - 4));
            } else if (type == "IEND") {
                break;
            } else if (!pictureDataSeen && type != "fcTL" && type != "acTL") {
                m_headerChunks.append(whole); // palette, transparency, colour: every frame's
            }
        }
        // The budget is checked only here, after the chunk walk; no pixels exist before it.
        if (!headerSeen || !animationSeen || m_frames.isEmpty() ||
            !fitsPixelBudget(m_canvasSize, m_pixelBudget))
            return false;
        // A frame with an fcTL but no data could not be decoded, so the whole file is refused.
        for (const FramePart& part : std::as_const(m_frames)) {
            if (part.data.isEmpty())
                return false;
        }
        m_canvas = QImage(m_canvasSize, QImage::Format_ARGB32_Premultiplied);
        return !m_canvas.isNull();
    }

    int frameCount() const override { return int(m_frames.size()); }
    int plays() const override { return m_plays; }

    // Frames loop back to 0 after the last one, and frame 0 starts from a transparent canvas. For
    // later frames, the previous frame's dispose operation is applied before anything is drawn.
    Frame next() override {
        Frame frame;
        if (m_index >= m_frames.size())
            m_index = 0;
        if (m_index == 0) {
            m_canvas.fill(0);
        } else if (m_lastDispose == DisposeBackground) {
            compose(m_canvas, clear(m_lastRect.size()), m_lastRect.topLeft(), false);
        } else if (m_lastDispose == DisposePrevious) {
            compose(m_canvas, m_saved, m_lastRect.topLeft(), false);
        }
        const FramePart& part = m_frames[m_index];
        const QImage picture = decodeFrame(part);
        // On a decode failure the index does not advance, so the next call tries the same frame
        // again.
        if (picture.isNull())
            return frame;
        // The first frame has nothing before it to go back to: its canvas is cleared.
        m_lastDispose = m_index == 0 && part.dispose == DisposePrevious ? quint8(DisposeBackground)
                                                                        : part.dispose;
        // The covered region is saved before drawing so that the next call can restore it.
        if (m_lastDispose == DisposePrevious)
            m_saved = m_canvas.copy(part.rect);
        m_lastRect = part.rect;
        compose(m_canvas, picture, part.rect.topLeft(), part.blend == BlendOver);
        if (m_index == 0 && picture.colorSpace().isValid())
            m_canvas.setColorSpace(picture.colorSpace());
        // The frame shares the canvas's pixels; the next call's writes through scanLine() detach
        // the canvas, so the returned picture does not change afterwards.
        frame.picture = m_canvas;
        frame.index = int(m_index++);
        frame.delay = part.delay;
        return frame;
    }

private:
    static QImage clear(QSize size) {
        QImage blank(size, QImage::Format_ARGB32_Premultiplied);
        blank.fill(0);
        return blank;
    }

    // The frame as a PNG of its own, read by Qt's PNG reader.
    QImage decodeFrame(const FramePart& part) const {
        // Only the first eight bytes, width and height, are replaced. Bit depth, colour type and
        // interlacing stay the file's own.
        QByteArray header = m_header;
        QByteArray size;
        appendBigEndian32(size, quint32(part.rect.width()));
        appendBigEndian32(size, quint32(part.rect.height()));
        header.replace(0, 8, size);
        QByteArray png(kSignature, kSignatureSize);
        appendChunk(png, "IHDR", header);
        for (const QByteArrayView chunk : m_headerChunks)
            png.append(chunk);
        for (const QByteArrayView data : part.data)
            appendChunk(png, "IDAT", data);
        appendChunk(png, "IEND", {});
        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        // The limit is in megabytes at 4 bytes a pixel, rounded up by adding 1. Example: a budget
        // of 100,000,000 pixels gives 400,000,000/1,048,576 = 381, so the limit is 382.
        reader.setAllocationLimit(int(m_pixelBudget * 4 / (1024 * 1024)) + 1);
        QImage image;
        // A size mismatch is refused so that compose never writes outside the frame's rectangle.
        if (!reader.read(&image) || image.size() != part.rect.size())
            return {};
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        return image;
    }

    QByteArray m_file; // the views below point into it
    qint64 m_pixelBudget;
    QByteArray m_header; // IHDR's data
    QList<QByteArrayView> m_headerChunks;
    QSize m_canvasSize;
    QList<FramePart> m_frames;
    int m_plays = 0;
    QImage m_canvas;
    QImage m_saved; // what a frame disposed to the previous canvas covered
    QRect m_lastRect;
    quint8 m_lastDispose = DisposeNone;
    qsizetype m_index = 0;
};

} // namespace

// The whole device is read into memory, because the parsed views point into these bytes for the
// object's lifetime.
std::unique_ptr<AnimationFrames> openApng(QIODevice& device, qint64 pixelBudget) {
    auto frames = std::make_unique<ApngFrames>(device.readAll(), pixelBudget);
    if (!frames->parse())
        return nullptr;
    return frames;
}

// Reads forward from the device's current position and leaves it moved. Anything that is not a
// PNG, and every read or seek failure, gives 1.
int apngFrameCount(QIODevice& device) {
    char head[kSignatureSize];
    if (device.read(head, kSignatureSize) != kSignatureSize ||
        std::memcmp(head, kSignature, kSignatureSize) != 0)
        return 1;
    // The acTL chunk comes before the picture data; a few dozen chunks at most precede it.
    for (int chunk = 0; chunk < 1000; ++chunk) {
        char header[8];
        if (device.read(header, 8) != 8)
            return 1;
        const quint32 length = bigEndian32(header);
        const QByteArrayView type(header + 4, 4);
        if (type == "acTL") {
            char data[8];
            if (length != 8 || device.read(data, 8) != 8)
                return 1;
            // The first acTL field is the frame count. It is capped at one past
            // kMaxAnimationFrames, so a caller can still tell that a file is over the limit.
            return int(qMin(bigEndian32(data), quint32(kMaxAnimationFrames) + 1));
        }
        // Reaching IDAT means no acTL came first, so the picture is still. Otherwise the chunk's
        // data and its 4-byte CRC are skipped by seeking.
        if (type == "IDAT" || length > (1u << 30) || !device.seek(device.pos() + length + 4))
            return 1;
    }
    return 1;
}

} // namespace quillane
