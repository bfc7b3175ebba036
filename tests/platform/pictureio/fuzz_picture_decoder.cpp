// A libFuzzer target for one decoder entry of the picture format table, chosen by the
// extension in QUILLANE_FUZZ_FORMAT: the bytes go through the table's decoder as a file's do
// in the decoder helper, with a small pixel budget so that every run stays quick. With
// QUILLANE_FUZZ_COVER (a size in pixels), each input also goes through the first look at a
// view of that size (a JPEG's reduced decode, a camera RAW's embedded preview). A PNG's rows
// also go through both row decoders, whole and streamed, which must agree on every file: the
// streamed one is what a large PNG's first look uses.
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PngRows.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
QString g_extension;
int g_cover = 0;
// Both row decoders on a PNG of the kinds they take (the header's size and colour type and
// depth as they claim): the same answer, the same rows, each row given once and in order.
void compareRowDecoders(const uchar* data, std::size_t size) {
    if (size < 33 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return;
    const auto word = [&](int at) {
        return quint32(data[at]) << 24 | quint32(data[at + 1]) << 16 | quint32(data[at + 2]) << 8 |
               data[at + 3];
    };
    const quint32 width = word(16), height = word(20);
    const int depth = data[24], colourType = data[25];
    if (width == 0 || height == 0 || quint64(width) * height > 4'000'000 ||
        (depth != 8 && depth != 16) || (colourType != 2 && colourType != 6))
        return;
    const int bytesPerPixel = (colourType == 6 ? 4 : 3) * depth / 8;
    const std::size_t rowBytes = std::size_t(width) * bytesPerPixel;
    const auto decodeWith = [&](auto decoder, QByteArray& rows) {
        int next = 0;
        const bool sound = decoder(
            data, size, int(width), int(height), bytesPerPixel, [&](int y, const uchar* row) {
                if (y != next++ || y >= int(height))
                    std::abort();
                rows.append(reinterpret_cast<const char*>(row), qsizetype(rowBytes));
            });
        if (sound && next != int(height))
            std::abort();
        return sound;
    };
    QByteArray whole, streamed;
    const bool wholeSound = decodeWith(quillane::decodePngRows, whole);
    const bool streamedSound = decodeWith(quillane::streamPngRows, streamed);
    if (wholeSound != streamedSound || (wholeSound && whole != streamed))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_extension = QString::fromLatin1(qgetenv("QUILLANE_FUZZ_FORMAT"));
    if (!quillane::isReadableExtension(g_extension)) {
        std::fprintf(stderr, "QUILLANE_FUZZ_FORMAT must name a readable extension\n");
        std::abort();
    }
    g_cover = qEnvironmentVariableIntValue("QUILLANE_FUZZ_COVER");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const QImage image = quillane::decodePicture(device, g_extension, 4'000'000);
    if (!image.isNull() && image.format() != QImage::Format_ARGB32_Premultiplied)
        std::abort(); // every decoder hands out premultiplied ARGB32 or nothing
    if (g_extension == QLatin1String("png"))
        compareRowDecoders(data, size);
    if (g_cover > 0 && device.seek(0)) {
        QSize fullSize;
        const QImage first = quillane::decodePictureReduced(device, g_extension, 4'000'000,
                                                            QSize(g_cover, g_cover), fullSize);
        // A first look is never larger than the picture it stands for, nor over the budget.
        if (!first.isNull() &&
            (first.format() != QImage::Format_ARGB32_Premultiplied ||
             first.width() > fullSize.width() || first.height() > fullSize.height() ||
             qint64(fullSize.width()) * fullSize.height() > 4'000'000))
            std::abort();
    }
    return 0;
}
