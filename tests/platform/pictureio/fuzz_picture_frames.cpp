// A libFuzzer target for the animation stream's frame reading (AnimationFrames) of the format
// whose extension is in QUILLANE_FUZZ_FORMAT (gif, webp, png): the bytes are opened as the
// decoder helper opens an animation, and its frames read once round and into the next play,
// with a small pixel budget so that every run stays quick.
#include "platform/pictureio/AnimationFrames.h"

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
QString g_extension;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_extension = QString::fromLatin1(qgetenv("QUILLANE_FUZZ_FORMAT"));
    if (g_extension.isEmpty()) {
        std::fprintf(stderr, "QUILLANE_FUZZ_FORMAT must name an animated format\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto device = std::make_unique<QBuffer>();
    device->setData(reinterpret_cast<const char*>(data), qsizetype(size));
    device->open(QIODevice::ReadOnly);
    QBuffer counted;
    counted.setData(device->data());
    counted.open(QIODevice::ReadOnly);
    quillane::animationFrameCount(counted, g_extension);
    const auto frames = quillane::AnimationFrames::open(std::move(device), g_extension, 1'000'000);
    if (!frames)
        return 0;
    const int reads = std::min(frames->frameCount(), 16) + 1;
    QSize canvas;
    for (int i = 0; i < reads; ++i) {
        const quillane::AnimationFrames::Frame frame = frames->next();
        if (frame.picture.isNull())
            break;
        // Every frame is a premultiplied picture of the canvas's size, within the budget.
        if (frame.picture.format() != QImage::Format_ARGB32_Premultiplied ||
            (canvas.isValid() && frame.picture.size() != canvas) ||
            qint64(frame.picture.width()) * frame.picture.height() > 1'000'000 || frame.index < 0 ||
            frame.index >= frames->frameCount())
            std::abort();
        canvas = frame.picture.size();
    }
    return 0;
}
