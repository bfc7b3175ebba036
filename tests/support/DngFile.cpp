/*
 * Writes small synthetic DNG files through libtiff, and gives the scene colour that tests compare
 * against. sceneLinear defines the scene in linear light. writeMosaic samples it at each sensor
 * pixel into an RGGB mosaic scaled by kNeutral, while previewImage samples the same points through
 * dngSceneColour's sRGB encoding. writeTestDng writes the camera tags once, then either a preview
 * directory followed by the mosaic in its SubIFD, or the mosaic alone. The recipe decides the
 * sizes, the orientations, JPEG compression and whether the mosaic is truncated.
 */
#include "DngFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTransform>
#include <QVector>
#include <cmath>
#include <tiffio.h>

namespace quillane::testing {

namespace {

// The scene in linear light.
void sceneLinear(double u, double v, double rgb[3]) {
    // The marker covers the first fifth of the sensor in both directions, u and v below 0.2, with
    // the same grey in every channel.
    if (u < 0.2 && v < 0.2) { // the marker
        rgb[0] = rgb[1] = rgb[2] = 0.85;
        return;
    }
    // Outside the marker, red runs from 0.05 to 0.65 with u, green from 0.05 to 0.55 with v, and
    // blue from 0.5 down to 0.1, so no channel reaches 1 and the mosaic stays below its white
    // level.
    rgb[0] = 0.05 + 0.6 * u;
    rgb[1] = 0.05 + 0.5 * v;
    rgb[2] = 0.1 + 0.4 * (1 - u) * (1 - v);
}

constexpr float kNeutral[3] = {0.5f, 1.0f, 0.75f}; // the camera's response to white

double srgbEncoded(double linear) {
    linear = std::clamp(linear, 0.0, 1.0);
    // Values are clamped to [0, 1] and then put through the standard sRGB transfer curve: linear
    // below its small threshold, a 1/2.4 power above it.
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// The quarter turns clockwise of the EXIF orientation `orientation` (1, 3, 6 or 8).
int quarterTurns(int orientation) {
    // Any other value, including 1 and 0, gives no turn.
    return orientation == 6 ? 1 : orientation == 3 ? 2 : orientation == 8 ? 3 : 0;
}

QImage previewImage(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           dngSceneColour((x + 0.5) / size.width(), (y + 0.5) / size.height()));
    return image;
}

void setCommonTags(TIFF* tiff, QSize size, int subFileType) {
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, subFileType);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, size.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, size.height());
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip per directory holds the whole image, which lets the JPEG preview and the short
    // fake mosaic be written as raw strip 0.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, size.height());
}

void setCameraTags(TIFF* tiff, int orientation) {
    const uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Quillane");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test Camera");
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Quillane Test Camera");
    TIFFSetField(tiff, TIFFTAG_DATETIME, "2026:05:04 10:20:30");
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    const float colourMatrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f,
                                   0.0415f, 0.0557f,  -0.2040f, 1.0570f};
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, colourMatrix);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21); // D65
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, kNeutral);
}

bool writePreview(TIFF* tiff, const DngRecipe& recipe) {
    setCommonTags(tiff, recipe.previewSize, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    const QImage preview = previewImage(recipe.previewSize);
    if (recipe.jpegPreview) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpg");
        writer.setQuality(90);
        // Qt's writer stores the picture turned by the transformation it writes as the tag:
        // given the preview turned back, it stores the preview as the sensor sees it.
        const int turns = quarterTurns(recipe.previewJpegOrientation);
        static constexpr QImageIOHandler::Transformation kTurns[] = {
            QImageIOHandler::TransformationNone, QImageIOHandler::TransformationRotate90,
            QImageIOHandler::TransformationRotate180, QImageIOHandler::TransformationRotate270};
        // For orientation 6 there is one turn: the writer tags Rotate90 and is given the preview
        // rotated by -90 degrees.
        writer.setTransformation(kTurns[turns]);
        if (!writer.write(preview.transformed(QTransform().rotate(-90 * turns))))
            return false;
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        return TIFFWriteRawStrip(tiff, 0, jpeg.data(), jpeg.size()) >= 0;
    }
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    for (int y = 0; y < preview.height(); ++y) {
        if (TIFFWriteScanline(tiff, const_cast<uchar*>(preview.constScanLine(y)), uint32_t(y)) < 0)
            return false;
    }
    return true;
}

bool writeMosaic(TIFF* tiff, const DngRecipe& recipe, int subFileType) {
    const QSize stated = recipe.claimedSize.isEmpty() ? recipe.size : recipe.claimedSize;
    setCommonTags(tiff, stated, subFileType);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA);
    const uint16_t repeat[2] = {2, 2};
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, "\0\1\1\2"); // R G / G B
    const uint32_t white = 4095;
    TIFFSetField(tiff, TIFFTAG_WHITELEVEL, 1, &white);
    // With a claimed size, only 64 zero bytes go into the strip, far fewer than the stated width
    // and height need.
    if (!recipe.claimedSize.isEmpty()) {
        char bytes[64] = {};
        return TIFFWriteRawStrip(tiff, 0, bytes, sizeof bytes) >= 0;
    }
    QVector<uint16_t> line(recipe.size.width());
    for (int y = 0; y < recipe.size.height(); ++y) {
        for (int x = 0; x < recipe.size.width(); ++x) {
            double rgb[3];
            sceneLinear((x + 0.5) / recipe.size.width(), (y + 0.5) / recipe.size.height(), rgb);
            // The Bayer channel comes from parity: x 0, y 0 gives red; x 1, y 0 or x 0, y 1 gives
            // green; x 1, y 1 gives blue.
            const int channel = (y % 2) + (x % 2); // 0 red, 1 green, 2 blue
            // Each sample is scaled by its channel's neutral and by 4000: the marker's red is 0.85
            // × 0.5 × 4000 = 1700 and its green 3400, both below the white level 4095.
            line[x] = uint16_t(std::lround(rgb[channel] * kNeutral[channel] * 4000));
        }
        if (TIFFWriteScanline(tiff, line.data(), uint32_t(y)) < 0)
            return false;
    }
    return true;
}

} // namespace

QRgb dngSceneColour(double u, double v) {
    double rgb[3];
    sceneLinear(u, v, rgb);
    return qRgb(int(std::lround(255 * srgbEncoded(rgb[0]))),
                int(std::lround(255 * srgbEncoded(rgb[1]))),
                int(std::lround(255 * srgbEncoded(rgb[2]))));
}

bool writeTestDng(const QString& path, const DngRecipe& recipe) {
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tiff)
        return false;
    bool written = true;
    setCameraTags(tiff, recipe.orientation);
    if (!recipe.previewSize.isEmpty()) {
        uint64_t subIfd = 0; // filled in by libtiff: the next directory is the SubIFD
        TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, &subIfd);
        // The preview goes in the first directory and the mosaic, with subfile type 0, in the
        // next; && stops at the first failure, yet TIFFClose below still runs.
        written = writePreview(tiff, recipe) && TIFFWriteDirectory(tiff) &&
                  writeMosaic(tiff, recipe, 0) && TIFFWriteDirectory(tiff);
    } else {
        written = writeMosaic(tiff, recipe, 0) && TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return written;
}

} // namespace quillane::testing
