#pragma once

#include <QRgb>
#include <QSize>
#include <QString>

// Small DNG files for the tests and the benchmark, written with libtiff's DNG tags:
// - the RAW: a 16-bit uncompressed RGGB Bayer mosaic (12-bit values) of a known scene, as a
//   camera whose channels respond like linear sRGB scaled by AsShotNeutral, so that the
//   camera's white balance matters; ColorMatrix1 is the XYZ-to-linear-sRGB matrix (D65);
// - the preview, when asked for: the first IFD (NewSubFileType 1) with the RAW in its SubIFD,
//   as cameras and converters write DNGs; either an uncompressed 8-bit RGB bitmap or a
//   baseline JPEG stored as one strip with Compression 7;
// - Make, Model, Orientation and DateTime in the first IFD.
// The scene is a colour ramp with a white square in the top-left corner of the sensor, so
// that turning shows.
namespace quillane::testing {

struct DngRecipe {
    QSize size{240, 160};      // of the sensor, even in both directions
    int orientation = 1;       // the TIFF orientation tag
    QSize previewSize{60, 40}; // empty: no preview, the RAW is the first IFD
    bool jpegPreview = false;
    // With jpegPreview: the orientation the JPEG's own EXIF block states (0: none), as cameras
    // that embed their whole JPEG write it.
    int previewJpegOrientation = 0;
    // Not empty: the header claims this sensor size while the file holds a few bytes of data.
    QSize claimedSize;
};

bool writeTestDng(const QString& path, const DngRecipe& recipe);

// The scene's colour at (u, v) in [0, 1] of the sensor, sRGB-encoded, as the preview shows it.
QRgb dngSceneColour(double u, double v);

} // namespace quillane::testing
