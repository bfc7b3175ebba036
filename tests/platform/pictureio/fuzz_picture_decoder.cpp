// A libFuzzer target for one decoder entry of the picture format table, chosen by the
// extension in QUILLANE_FUZZ_FORMAT: the bytes go through the table's decoder as a file's do
// in the decoder helper, with a small pixel budget so that every run stays quick. With
// QUILLANE_FUZZ_COVER (a size in pixels), each input also goes through the first look at a
// view of that size (a JPEG's reduced decode, a camera RAW's embedded preview).
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureFormats.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdio>
#include <cstdlib>

namespace {
QString g_extension;
int g_cover = 0;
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
