/*
 * Builds the information panel's label and value pairs from a picture, its file size and its
 * metadata, and turns them into clipboard text. Empty metadata fields are left out, while
 * dimensions and colour profile appear for every picture that is not null.
 */
#include "desktop/PictureFacts.h"

#include <QColorSpace>
#include <QRegularExpression>

namespace quillane {

namespace {

// EXIF writes dates as "2024:05:17 14:03:22"; people read "2024-05-17 14:03:22".
QString readableDate(const QString& exifDate) {
    // Only the date's colons change; the time's colons stay inside the fourth capture. A value
    // that does not start with digit groups of four, two and two is returned unchanged.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4}):(\d{2}):(\d{2})(.*)$)"));
    const QRegularExpressionMatch match = pattern.match(exifDate);
    return match.hasMatch() ? QStringLiteral("%1-%2-%3%4")
                                  .arg(match.captured(1), match.captured(2), match.captured(3),
                                       match.captured(4))
                            : exifDate;
}

QString profileName(const QColorSpace& space) {
    // An invalid colour space means no embedded profile. A profile with a blank description still
    // gets a name.
    if (!space.isValid())
        return QStringLiteral("None (shown as sRGB)");
    const QString description = space.description().trimmed();
    return description.isEmpty() ? QStringLiteral("Embedded profile") : description;
}

} // namespace

QList<PictureFact> pictureFacts(const QImage& picture, qint64 fileBytes,
                                const PictureMetadata& metadata, const QLocale& locale) {
    QList<PictureFact> facts;
    if (picture.isNull())
        return facts;
    // Adds the labelled fact only when its metadata field is not empty, so the facts follow the
    // order of the calls below.
    const auto stated = [&](const char* label, const char* key) {
        const QString value = metadata.field(QLatin1String(key));
        if (!value.isEmpty())
            facts.append({QLatin1String(label), value});
    };
    stated("Camera", "camera");
    stated("Lens", "lens");
    stated("Exposure", "exposure");
    stated("ISO", "iso");
    stated("Focal length", "focal");
    const QString taken = metadata.field(QStringLiteral("taken"));
    if (!taken.isEmpty())
        facts.append({QStringLiteral("Date taken"), readableDate(taken)});
    facts.append({QStringLiteral("Dimensions"),
                  QStringLiteral("%1 x %2 pixels").arg(picture.width()).arg(picture.height())});
    // Shows the locale's short data-size form, followed by the exact byte count with the locale's
    // digit grouping.
    if (fileBytes >= 0)
        facts.append({QStringLiteral("File size"),
                      QStringLiteral("%1 (%2 bytes)")
                          .arg(locale.formattedDataSize(fileBytes), locale.toString(fileBytes))});
    facts.append({QStringLiteral("Colour profile"), profileName(picture.colorSpace())});
    stated("GPS position", "gps");
    return facts;
}

QString pictureFactsText(const QList<PictureFact>& facts) {
    QString text;
    for (const PictureFact& fact : facts)
        text += fact.label + QStringLiteral(": ") + fact.value + u'\n';
    return text;
}

} // namespace quillane
