/*
 * Converts between QImage and JPEG XL with libjxl. decodeJxl drives a decoder event by event:
 * basic info gives the upright size, checked against the pixel budget before any pixels are
 * allocated, the colour encoding gives the output colour space, and the first frame is decoded as
 * straight 8-bit RGBA into a QImage's own memory and premultiplied there. encodeJxl sets basic
 * info, optional EXIF and XMP boxes, the colour profile and the frame settings in that order, adds
 * one frame and collects the output with drainEncoder. Every libjxl handle sits in a unique_ptr,
 * so each early return frees it.
 */
#include "platform/pictureio/JxlCodec.h"
#include "platform/pictureio/DecodedPixels.h"
#include "platform/pictureio/PictureEncoding.h"
#include "platform/pictureio/SaveQuality.h"

#include <QIODevice>
#include <cmath>
#include <jxl/encode.h>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <memory>

namespace quillane {

namespace {

// One deleter for both handle types; overloading on the pointer type picks the matching destroy
// call.
struct JxlDeleter {
    void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
    void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};

// The Butteraugli distance for a quality of 1 to 99, as libjxl's own tools map it: 90 is
// distance 1, "visually lossless".
float distanceFor(int quality) {
    // Example: quality 90 gives 0.1 + 10 × 0.09 = 1.0, quality 30 gives 6.4, and quality 25 gives
    // 6.4 + 2.5 / 6.25 = 6.8.
    return quality >= 30 ? 0.1f + float(100 - quality) * 0.09f
                         : 6.4f + float(std::pow(2.5, (30 - quality) / 5.0) / 6.25);
}

// Collects the encoder's output; false on an encoder error.
bool drainEncoder(JxlEncoder* encoder, QByteArray& out) {
    // Starts at 64 KiB and doubles while the encoder asks for more, so a 200 KiB file takes 64,
    // 128 and then 256 KiB before being cut to its used size.
    out.resize(64 * 1024);
    std::size_t used = 0;
    for (;;) {
        auto* next = reinterpret_cast<uint8_t*>(out.data()) + used;
        std::size_t available = std::size_t(out.size()) - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &available);
        // The offset is recomputed from the pointer the encoder advanced, because the resize at
        // the end of the loop may move the buffer and only `used` survives it.
        used = std::size_t(next - reinterpret_cast<uint8_t*>(out.data()));
        if (status == JXL_ENC_SUCCESS) {
            out.resize(qsizetype(used));
            return true;
        }
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            return false;
        out.resize(out.size() * 2);
    }
}

// The runner is an opaque void* in libjxl's API, hence its own deleter for a unique_ptr<void>.
struct RunnerDeleter {
    void operator()(void* runner) const { JxlThreadParallelRunnerDestroy(runner); }
};

// 8-bit RGBA, the one layout libjxl hands out that we turn into ARGB32 in place.
constexpr JxlPixelFormat kRgba8 = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

bool isSrgb(const JxlColorEncoding& encoding) {
    return encoding.color_space == JXL_COLOR_SPACE_RGB &&
           encoding.white_point == JXL_WHITE_POINT_D65 &&
           encoding.primaries == JXL_PRIMARIES_SRGB &&
           encoding.transfer_function == JXL_TRANSFER_FUNCTION_SRGB;
}

// The colour space of the pixels the decoder hands out; invalid means sRGB.
QColorSpace outputColourSpace(const JxlDecoder* decoder) {
    JxlColorEncoding encoding;
    // Asked for the pixels as kRgba8 will deliver them; only an exact sRGB match on all four
    // fields takes this shortcut.
    if (JxlDecoderGetColorAsEncodedProfile(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA,
                                           &encoding) == JXL_DEC_SUCCESS &&
        isSrgb(encoding))
        return {};
    std::size_t size = 0;
    // A failed query, an empty profile or one over 16 MiB also gives the invalid colour space, so
    // such pictures are labelled sRGB.
    if (JxlDecoderGetICCProfileSize(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA, &size) !=
            JXL_DEC_SUCCESS ||
        size == 0 || size > (std::size_t(16) << 20))
        return {};
    QByteArray icc(qsizetype(size), '\0');
    if (JxlDecoderGetColorAsICCProfile(decoder, &kRgba8, JXL_COLOR_PROFILE_TARGET_DATA,
                                       reinterpret_cast<uint8_t*>(icc.data()),
                                       size) != JXL_DEC_SUCCESS)
        return {};
    return QColorSpace::fromIccProfile(icc);
}

} // namespace

QImage decodeJxl(const uchar* data, std::size_t size, qint64 pixelBudget,
                 PixelBufferProvider* buffers) {
    if (size == 0)
        return {};
    // Both handles are freed on any return below.
    std::unique_ptr<JxlDecoder, JxlDeleter> decoder(JxlDecoderCreate(nullptr));
    std::unique_ptr<void, RunnerDeleter> runner(
        JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
    if (!decoder || !runner ||
        JxlDecoderSetParallelRunner(decoder.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING |
                                                     JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
        // Straight alpha whatever the file holds: the conversion below premultiplies.
        JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS)
        return {};
    // All the data is given at once, so a truncated file ends in an error event, handled by the
    // default case, rather than a request for more input.
    JxlDecoderCloseInput(decoder.get());

    QSize pictureSize;
    QColorSpace colourSpace;
    QImage image;
    for (;;) {
        // Only the subscribed events and the buffer request come back; any other status ends the
        // decode with a null image.
        switch (JxlDecoderProcessInput(decoder.get())) {
        case JXL_DEC_BASIC_INFO: {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS ||
                info.xsize > INT_MAX || info.ysize > INT_MAX)
                return {};
            // Orientations 5 to 8 exchange width and height; the decoder turns the picture.
            pictureSize = info.orientation > JXL_ORIENT_ROTATE_180
                              ? QSize(int(info.ysize), int(info.xsize))
                              : QSize(int(info.xsize), int(info.ysize));
            // The budget is checked here, before the buffer request, so an oversized picture never
            // gets memory.
            if (!fitsPixelBudget(pictureSize, pixelBudget))
                return {};
            break;
        }
        case JXL_DEC_COLOR_ENCODING:
            colourSpace = outputColourSpace(decoder.get());
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            // The buffer must match libjxl's packed RGBA exactly: for a 1000 × 750 picture,
            // 3,000,000 bytes with 4,000 bytes per line; padded lines or a different size are
            // refused.
            image = allocateDecodedPicture(pictureSize, buffers);
            std::size_t needed = 0;
            if (image.isNull() ||
                JxlDecoderImageOutBufferSize(decoder.get(), &kRgba8, &needed) != JXL_DEC_SUCCESS ||
                needed != std::size_t(image.sizeInBytes()) ||
                image.bytesPerLine() != qsizetype(pictureSize.width()) * 4 ||
                JxlDecoderSetImageOutBuffer(decoder.get(), &kRgba8, image.bits(), needed) !=
                    JXL_DEC_SUCCESS)
                return {};
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            // The first frame is the picture; an animation's later frames are not wanted.
            if (image.isNull())
                return {};
            // libjxl wrote straight RGBA into the image's own bits; the conversion rewrites them
            // in place as premultiplied ARGB32.
            convertRgbaToPremultiplied(image.constBits(), image.bytesPerLine(), image);
            image.setColorSpace(colourSpace);
            return image;
        default: // an error, input that ends too early, or a file without a picture
            return {};
        }
    }
}

// The EXIF block goes in an "Exif" box after the offset of its TIFF header (0 here), the
// XMP packet in an "xml " box.
static bool addMetadataBoxes(JxlEncoder* encoder, const PictureMetadata& metadata) {
    if (metadata.exif.isEmpty() && metadata.xmp.isEmpty())
        return true;
    // Box use must be switched on before any box is added, and only when there is something to
    // add.
    if (JxlEncoderUseBoxes(encoder) != JXL_ENC_SUCCESS)
        return false;
    // An empty payload counts as success, so a picture with only EXIF or only XMP gets one box.
    const auto add = [&](const char* type, const QByteArray& payload) {
        return payload.isEmpty() ||
               JxlEncoderAddBox(encoder, type,
                                reinterpret_cast<const uint8_t*>(payload.constData()),
                                std::size_t(payload.size()), JXL_FALSE) == JXL_ENC_SUCCESS;
    };
    // Four zero bytes are prefixed to the EXIF block; the && skips the XMP box when the EXIF box
    // fails.
    const bool added =
        add("Exif", QByteArray(4, '\0') + metadata.exif) && add("xml ", metadata.xmp);
    // Closed even after a failure, so the encoder expects no further boxes.
    JxlEncoderCloseBoxes(encoder);
    return added;
}

bool encodeJxl(const QImage& picture, QIODevice& device, int quality,
               const PictureMetadata& metadata) {
    if (picture.isNull())
        return false;
    // Only qualities at or above kLosslessSaveQuality choose lossless; every other quality goes
    // through distanceFor.
    const bool lossless = quality >= kLosslessSaveQuality;
    // An opaque picture is written without an alpha channel, as 3-channel RGB888.
    const bool alpha = hasTransparentPixels(picture);
    // Straight alpha, as the file stores it; Qt's rounding makes the way back exact.
    const QImage pixels =
        picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::unique_ptr<JxlEncoder, JxlDeleter> encoder(JxlEncoderCreate(nullptr));
    std::unique_ptr<void, RunnerDeleter> runner(
        JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
    if (!encoder || !runner ||
        JxlEncoderSetParallelRunner(encoder.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_ENC_SUCCESS)
        return false;

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(pixels.width());
    info.ysize = uint32_t(pixels.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = alpha ? 8 : 0;
    info.num_extra_channels = alpha ? 1 : 0;
    // Lossless frames need the original colour profile kept; lossy ones let libjxl convert to its
    // own internal space.
    info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
    // Basic info must be set before the boxes and the colour encoding that follow.
    if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS ||
        !addMetadataBoxes(encoder.get(), metadata))
        return false;
    const QByteArray icc =
        picture.colorSpace().isValid() ? picture.colorSpace().iccProfile() : QByteArray();
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    // A picture with a valid colour space embeds its ICC profile; one without is tagged as sRGB.
    if ((icc.isEmpty() ? JxlEncoderSetColorEncoding(encoder.get(), &srgb)
                       : JxlEncoderSetICCProfile(encoder.get(),
                                                 reinterpret_cast<const uint8_t*>(icc.constData()),
                                                 std::size_t(icc.size()))) != JXL_ENC_SUCCESS)
        return false;

    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
    // Lossless at the default effort takes many seconds on a camera photo; 3 is several
    // times faster for a somewhat larger file.
    if (!settings ||
        JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT,
                                         lossless ? 3 : 7) != JXL_ENC_SUCCESS ||
        (lossless ? JxlEncoderSetFrameLossless(settings, JXL_TRUE)
                  : JxlEncoderSetFrameDistance(settings, distanceFor(quality))) != JXL_ENC_SUCCESS)
        return false;
    // QImage lines are padded to four bytes.
    const JxlPixelFormat format = {alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
    // The byte count covers the padded lines, which the format's alignment of 4 tells libjxl to
    // skip.
    if (JxlEncoderAddImageFrame(settings, &format, pixels.constBits(),
                                std::size_t(pixels.sizeInBytes())) != JXL_ENC_SUCCESS)
        return false;
    // No more frames or boxes follow, so the drain below can finish the file.
    JxlEncoderCloseInput(encoder.get());
    QByteArray out;
    // The whole file is buffered and written in one call; a short write counts as failure.
    return drainEncoder(encoder.get(), out) && device.write(out) == out.size();
}

} // namespace quillane
