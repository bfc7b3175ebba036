#include "platform/pictureio/RawCodec.h"
#include "platform/pictureio/DecodedPixels.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <libraw/libraw.h>
#include <memory>

namespace quillane {

namespace {

struct ProcessedDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedDeleter>;

// libraw, with a look at how it would unpack the embedded preview.
class RawProcessor : public LibRaw {
public:
    using LibRaw::LibRaw;
    // The previews the view can use whose unpacking reads no more than it makes room for: a
    // JPEG, or rows of 8-bit RGB. libraw 0.20 writes past its buffer when it unpacks some
    // damaged previews of the other kinds (one of an unknown compression is taken for planar
    // samples), so those stay packed and the picture comes whole.
    bool previewSafeToUnpack() const {
        return write_thumb == &RawProcessor::jpeg_thumb || write_thumb == &RawProcessor::ppm_thumb;
    }
};

// A processor with the file opened from memory and its header checked against the budget;
// null when the data is no RAW libraw knows, or claims too many pixels. libraw's own messages
// about damaged data stay quiet: the load error says it.
std::unique_ptr<RawProcessor> openWithinBudget(const uchar* data, std::size_t size,
                                               qint64 pixelBudget, QSize* outputSize = nullptr) {
    if (!data || size == 0)
        return {};
    auto raw = std::make_unique<RawProcessor>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                              LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    // libraw only reads the buffer it is given.
    if (raw->open_buffer(const_cast<uchar*>(data), size) != LIBRAW_SUCCESS)
        return {};
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    int width = 0;
    int height = 0;
    int colours = 0;
    int bits = 0;
    raw->get_mem_image_format(&width, &height, &colours, &bits);
    // The sensor data is unpacked at its stored size and developed at the output size: both
    // must fit.
    if (!fitsPixelBudget(QSize(sizes.raw_width, sizes.raw_height), pixelBudget) ||
        !fitsPixelBudget(QSize(sizes.width, sizes.height), pixelBudget) ||
        !fitsPixelBudget(QSize(width, height), pixelBudget))
        return {};
    if (outputSize)
        *outputSize = QSize(width, height);
    return raw;
}

// The picture turned as libraw's flip says (bit 0: mirrored left to right, bit 1: upside
// down, bit 2: rows and columns swapped, after the mirroring).
QImage flipped(const QImage& image, int flip) {
    QImage result = image.mirrored(flip & 1, flip & 2);
    if (flip & 4) // the transpose: a quarter turn clockwise, then mirrored left to right
        result = result.transformed(QTransform().rotate(90)).mirrored(true, false);
    return result;
}

QImage bitmapPreview(const libraw_thumbnail_t& thumbnail) {
    const qsizetype bytesPerLine = qsizetype(thumbnail.twidth) * 3;
    if (thumbnail.tcolors != 3 || thumbnail.twidth == 0 || thumbnail.theight == 0 ||
        qint64(thumbnail.tlength) < qint64(bytesPerLine) * thumbnail.theight)
        return {};
    return QImage(reinterpret_cast<const uchar*>(thumbnail.thumb), thumbnail.twidth,
                  thumbnail.theight, bytesPerLine, QImage::Format_RGB888)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The JPEG preview reduced in its decoder (by eighths) to no less than `wanted`, its pixels as
// stored: the RAW's flip turns them, whatever orientation the JPEG's own EXIF block states
// (cameras that embed their JPEG whole repeat the RAW's orientation there).
QImage jpegPreview(const libraw_thumbnail_t& thumbnail, qint64 pixelBudget, QSize wanted) {
    QByteArray bytes = QByteArray::fromRawData(thumbnail.thumb, qsizetype(thumbnail.tlength));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&device, "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!fitsPixelBudget(size, pixelBudget))
        return {};
    const double scale =
        std::max(double(wanted.width()) / size.width(), double(wanted.height()) / size.height());
    const int eighths = std::clamp(int(std::ceil(8 * scale - 1e-9)), 1, 8);
    if (eighths < 8)
        reader.setScaledSize(QSize(std::max(1, size.width() * eighths / 8),
                                   std::max(1, size.height() * eighths / 8)));
    QImage preview;
    if (!reader.read(&preview) || preview.isNull())
        return {};
    return preview.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The smallest size of `full`'s shape that still fills `cover` when fitted into it.
QSize coveringSize(QSize full, QSize cover) {
    const double scale =
        std::min(double(cover.width()) / full.width(), double(cover.height()) / full.height());
    return QSize(std::max(1, int(std::ceil(full.width() * scale - 1e-9))),
                 std::max(1, int(std::ceil(full.height() * scale - 1e-9))));
}

// Close enough in shape to stand in for the picture until it is developed: cameras crop
// their previews by a few pixels at most.
bool sameShape(QSize a, QSize b) {
    const double ratio = double(a.width()) * b.height() / (double(a.height()) * b.width());
    return ratio > 0.97 && ratio < 1.03;
}

QString exposureOf(const libraw_imgother_t& other) {
    QString time;
    if (other.shutter > 0 && std::isfinite(other.shutter)) {
        time = other.shutter < 1 ? QStringLiteral("1/%1 s").arg(std::lround(1.0 / other.shutter))
                                 : QStringLiteral("%1 s").arg(double(other.shutter), 0, 'g', 3);
    }
    const QString aperture = other.aperture > 0 && std::isfinite(other.aperture)
                                 ? QStringLiteral("F%1").arg(double(other.aperture), 0, 'f', 1)
                                 : QString();
    if (time.isEmpty() || aperture.isEmpty())
        return time + aperture;
    return time + QStringLiteral(" at ") + aperture;
}

} // namespace

QImage decodeRaw(const uchar* data, std::size_t size, qint64 pixelBudget,
                 PixelBufferProvider* buffers) {
    const std::unique_ptr<RawProcessor> raw = openWithinBudget(data, size, pixelBudget);
    if (!raw)
        return {};
    libraw_output_params_t& params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB primaries
    params.output_bps = 8;
    params.gamm[0] = 1 / 2.4; // and the sRGB curve, so that the picture is what its tag says
    params.gamm[1] = 12.92;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    const ProcessedImage developed(raw->dcraw_make_mem_image(&error));
    raw->recycle(); // the sensor data and its working copy are no longer needed
    if (!developed || error != LIBRAW_SUCCESS || developed->type != LIBRAW_IMAGE_BITMAP ||
        developed->colors != 3 || developed->bits != 8)
        return {};
    const QSize pictureSize(developed->width, developed->height);
    const qsizetype rgbBytesPerLine = qsizetype(pictureSize.width()) * 3;
    if (!fitsPixelBudget(pictureSize, pixelBudget) ||
        qint64(developed->data_size) < qint64(rgbBytesPerLine) * pictureSize.height())
        return {};
    QImage image = allocateDecodedPicture(pictureSize, buffers);
    if (image.isNull())
        return {};
    for (int y = 0; y < pictureSize.height(); ++y) {
        const uchar* rgb = developed->data + y * rgbBytesPerLine;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pictureSize.width(); ++x, rgb += 3)
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

QImage decodeRawPreview(const uchar* data, std::size_t size, qint64 pixelBudget, QSize cover,
                        QSize& fullSize) {
    QSize full;
    const std::unique_ptr<RawProcessor> raw = openWithinBudget(data, size, pixelBudget, &full);
    if (!raw || cover.isEmpty() || full.isEmpty())
        return {};
    const QSize wanted = coveringSize(full, cover).boundedTo(full);
    if (wanted == full) // the view shows the whole picture: nothing to gain
        return {};
    if (!raw->previewSafeToUnpack() || raw->unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    const libraw_thumbnail_t& thumbnail = raw->imgdata.thumbnail;
    const int flip = raw->imgdata.sizes.flip;
    // The preview is stored as the sensor sees, like the picture: asked for at the size it
    // will have once turned.
    const QSize storedWanted = flip & 4 ? wanted.transposed() : wanted;
    QImage preview;
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG)
        preview = jpegPreview(thumbnail, pixelBudget, storedWanted);
    else if (thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP)
        preview = bitmapPreview(thumbnail);
    if (preview.isNull())
        return {};
    preview = flipped(preview, flip);
    if (!sameShape(preview.size(), full))
        return {};
    if (preview.width() > wanted.width() || preview.height() > wanted.height())
        preview = preview.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (preview.size() == full)
        return {};
    preview.setColorSpace(QColorSpace::SRgb);
    fullSize = full;
    return preview;
}

void completeRawMetadata(const uchar* data, std::size_t size, PictureMetadata& metadata) {
    // Reading the header only: no pixel is unpacked, so no budget is at stake.
    const std::unique_ptr<RawProcessor> raw =
        openWithinBudget(data, size, std::numeric_limits<qint64>::max());
    if (!raw)
        return;
    const libraw_iparams_t& camera = raw->imgdata.idata;
    const libraw_imgother_t& other = raw->imgdata.other;
    const auto text = [](const char* chars, std::size_t length) {
        return QString::fromUtf8(chars, qsizetype(strnlen(chars, length))).trimmed();
    };
    const QString make = text(camera.make, sizeof camera.make);
    const QString model = text(camera.model, sizeof camera.model);
    const QString lens = text(raw->imgdata.lens.Lens, sizeof raw->imgdata.lens.Lens);
    QList<std::pair<QString, QString>> found = {
        {QStringLiteral("camera"),
         model.startsWith(make, Qt::CaseInsensitive) ? model : (make + u' ' + model).trimmed()},
        {QStringLiteral("lens"), lens},
        {QStringLiteral("exposure"), exposureOf(other)},
        {QStringLiteral("iso"),
         other.iso_speed > 0 ? QString::number(std::lround(other.iso_speed)) : QString()},
        {QStringLiteral("focal"),
         other.focal_len > 0 ? QStringLiteral("%1 mm").arg(double(other.focal_len), 0, 'f', 1)
                             : QString()},
        {QStringLiteral("taken"), other.timestamp > 0
                                      ? QDateTime::fromSecsSinceEpoch(other.timestamp)
                                            .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))
                                      : QString()},
    };
    QList<std::pair<QString, QString>> fields = metadata.fields;
    for (const auto& [key, value] : found) {
        if (!value.isEmpty() && metadata.field(key).isEmpty())
            fields.append({key, value});
    }
    // The same check and order as every field from the helper gets.
    metadata.fields = decodeMetadataFields(encodeMetadataFields(fields));
}

} // namespace quillane
