#include "platform/pictureio/MetadataReading.h"
#include "platform/pictureio/MetadataModule.h"

#include <QString>

// exiv2 0.27 still declares std::auto_ptr, which current compilers deprecate.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

namespace quillane {

namespace {

using Fields = QList<std::pair<QString, QString>>;

void prepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); // a damaged file is no news worth printing
        Exiv2::enableBMFF(true);                      // AVIF, HEIF and JPEG XL
        Exiv2::XmpParser::initialize();
    });
}

QString text(const std::string& value) {
    return QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
}

// The value of an exiv2 easy-access lookup as exiv2 shows it ("1/125 s", "F2.8", "50.0 mm").
QString shown(const Exiv2::ExifData& exif, Exiv2::ExifData::const_iterator found) {
    return found == exif.end() ? QString() : text(found->print(&exif));
}

QString shown(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? QString() : text(found->print(&exif));
}

QString shown(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    return found == xmp.end() ? QString() : text(found->toString());
}

// Degrees from EXIF's three rationals (degrees, minutes, seconds); NaN when malformed.
double degreesOf(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end() || found->count() != 3)
        return std::nan("");
    double degrees = 0;
    double unit = 1;
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const Exiv2::Rational part = found->toRational(i);
        if (part.second == 0)
            return std::nan("");
        degrees += double(part.first) / part.second / unit;
    }
    return degrees;
}

QString gpsPosition(const Exiv2::ExifData& exif) {
    const double latitude = degreesOf(exif, "Exif.GPSInfo.GPSLatitude");
    const double longitude = degreesOf(exif, "Exif.GPSInfo.GPSLongitude");
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || latitude > 90 || longitude > 180)
        return {};
    const QString north = shown(exif, "Exif.GPSInfo.GPSLatitudeRef").startsWith(u'S') ? "S" : "N";
    const QString east = shown(exif, "Exif.GPSInfo.GPSLongitudeRef").startsWith(u'W') ? "W" : "E";
    return QStringLiteral("%1° %2, %3° %4")
        .arg(latitude, 0, 'f', 6)
        .arg(north)
        .arg(longitude, 0, 'f', 6)
        .arg(east);
}

Fields fieldsOf(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp) {
    Fields fields;
    const auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            fields.append({QLatin1String(key), value});
    };
    const QString make = shown(exif, Exiv2::make(exif));
    const QString model = shown(exif, Exiv2::model(exif));
    // Most cameras repeat the maker in the model's name.
    add("camera",
        model.startsWith(make, Qt::CaseInsensitive) ? model : (make + u' ' + model).trimmed());
    QString lens = shown(exif, "Exif.Photo.LensModel");
    if (lens.isEmpty())
        lens = shown(exif, Exiv2::lensName(exif));
    add("lens", lens);
    const QString time = shown(exif, Exiv2::exposureTime(exif));
    const QString aperture = shown(exif, Exiv2::fNumber(exif));
    add("exposure", time.isEmpty() || aperture.isEmpty()
                        ? time + aperture
                        : time + QStringLiteral(" at ") + aperture);
    add("iso", shown(exif, Exiv2::isoSpeed(exif)));
    add("focal", shown(exif, Exiv2::focalLength(exif)));
    QString taken = shown(exif, Exiv2::dateTimeOriginal(exif));
    if (taken.isEmpty())
        taken = shown(xmp, "Xmp.exif.DateTimeOriginal");
    if (taken.isEmpty())
        taken = shown(xmp, "Xmp.photoshop.DateCreated");
    add("taken", taken);
    add("gps", gpsPosition(exif));
    return fields;
}

// Whether an EXIF entry describes how the source file stores its pixels rather than the
// picture: its first IFD's layout (a camera RAW's first IFD is often its preview's), a RAW's
// mosaic and DNG development tags, and the sub-images. Kept, they would make the saved file
// claim another size, a reduced-resolution image or a DNG.
bool describesTheSourceFile(const Exiv2::Exifdatum& entry) {
    const std::string group = entry.groupName();
    if (group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0 || group == "Image2" ||
        group == "Image3")
        return true;
    if (group != "Image")
        return false;
    static constexpr quint16 layoutTags[] = {0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106,
                                             0x0111, 0x0115, 0x0116, 0x0117, 0x011c, 0x0142, 0x0143,
                                             0x0144, 0x0145, 0x014a, 0x0152, 0x828d, 0x828e};
    const quint16 tag = entry.tag();
    // 0xc612 to 0xcdff: DNGVersion and the DNG tags after it.
    return std::find(std::begin(layoutTags), std::end(layoutTags), tag) != std::end(layoutTags) ||
           (tag >= 0xc612 && tag <= 0xcdff);
}

// The EXIF block anew, as the saved picture should carry it: its pixels are upright and any
// thumbnail would show the picture as it was before the edits.
QByteArray exifBlockOf(Exiv2::ExifData exif) {
    if (exif.empty())
        return {};
    Exiv2::ExifThumb(exif).erase();
    for (auto entry = exif.begin(); entry != exif.end();)
        entry = describesTheSourceFile(*entry) ? exif.erase(entry) : std::next(entry);
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end())
        orientation->setValue("1");
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    if (blob.empty() || qsizetype(blob.size()) > kMaxExifBytes)
        return {};
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

QByteArray xmpPacketOf(Exiv2::XmpData xmp) {
    if (xmp.empty())
        return {};
    const auto orientation = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (orientation != xmp.end())
        orientation->setValue("1");
    std::string packet;
    if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0 ||
        qsizetype(packet.size()) > kMaxXmpBytes)
        return {};
    return QByteArray(packet.data(), qsizetype(packet.size()));
}

} // namespace

// Where exiv2 is linked in (the module itself, the fuzz targets) there is nothing to load.
void prepareMetadataModule() {}

PictureMetadata readPictureMetadata(const uchar* data, qsizetype size) {
    PictureMetadata metadata;
    if (!data || size <= 0 || size > std::numeric_limits<long>::max())
        return metadata;
    prepareExiv2();
    try {
        const auto image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get())
            return metadata;
        image->readMetadata();
        metadata.exif = exifBlockOf(image->exifData());
        metadata.xmp = xmpPacketOf(image->xmpData());
        metadata.fields = decodeMetadataFields(
            encodeMetadataFields(fieldsOf(image->exifData(), image->xmpData())));
    } catch (const std::exception&) {
        return {}; // exiv2's errors, and a bad_alloc at the helper's memory limit
    }
    return metadata;
}

} // namespace quillane
