/*
 * Cleans, encodes and decodes the panel's metadata fields as they travel from the decoder helper
 * as "key<TAB>value<LF>" lines. cleanMetadataValue runs on both the encoding and the decoding
 * side, so values obey the same character and length rules either way, and keyIndex admits only
 * keys of kMetadataFieldKeys.
 */
#include "platform/pictureio/PictureMetadata.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

namespace quillane {

namespace {

int keyIndex(QStringView key) {
    // The position found is the key's slot in decodeMetadataFields' values array; -1 for an
    // unknown key.
    const auto* found =
        std::find_if(std::begin(kMetadataFieldKeys), std::end(kMetadataFieldKeys),
                     [&](const char* known) { return key == QLatin1String(known); });
    return found == std::end(kMetadataFieldKeys)
               ? -1
               : int(std::distance(std::begin(kMetadataFieldKeys), found));
}

} // namespace

QString PictureMetadata::field(const QString& key) const {
    for (const auto& [name, value] : fields)
        if (name == key)
            return value;
    return {};
}

QString cleanMetadataValue(const QString& value) {
    // Four times the limit is kept before cleaning, so values still fill up to 200 characters
    // after simplified() collapses runs of blanks, while a huge input costs little.
    QString clean = value.left(4 * kMaxFieldValueLength);
    for (QChar& c : clean)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    clean = clean.simplified();
    if (clean.size() > kMaxFieldValueLength) {
        clean.truncate(kMaxFieldValueLength);
        // Truncation can split a surrogate pair; a lone high surrogate left at the end is dropped.
        if (clean.back().isHighSurrogate())
            clean.chop(1);
    }
    return clean;
}

QByteArray encodeMetadataFields(const QList<std::pair<QString, QString>>& fields) {
    QByteArray bytes;
    for (const auto& [key, value] : fields) {
        const QString clean = cleanMetadataValue(value);
        if (keyIndex(key) < 0 || clean.isEmpty())
            continue;
        const QByteArray line = key.toUtf8() + '\t' + clean.toUtf8() + '\n';
        // Stops at the first line that would pass kMaxFieldBytes; later fields are dropped even if
        // shorter.
        if (bytes.size() + line.size() > kMaxFieldBytes)
            break;
        bytes += line;
    }
    return bytes;
}

QList<std::pair<QString, QString>> decodeMetadataFields(const QByteArray& bytes) {
    QString values[std::size(kMetadataFieldKeys)];
    // An over-long block gives no fields at all.
    if (bytes.size() <= kMaxFieldBytes) {
        for (const QByteArray& line : bytes.split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab <= 0)
                continue;
            const int index = keyIndex(QString::fromLatin1(line.left(tab)));
            const QString value = cleanMetadataValue(QString::fromUtf8(line.mid(tab + 1)));
            // The first value of a repeated key wins.
            if (index >= 0 && values[index].isEmpty())
                values[index] = value;
        }
    }
    QList<std::pair<QString, QString>> fields;
    for (std::size_t i = 0; i < std::size(kMetadataFieldKeys); ++i)
        if (!values[i].isEmpty())
            fields.append({QLatin1String(kMetadataFieldKeys[i]), values[i]});
    return fields;
}

QString pageCaption(const PictureMetadata& metadata) {
    if (metadata.pageCount <= 1)
        return {};
    // Page 0 of 3 gives " (page 1 of 3)".
    return QStringLiteral(" (page %1 of %2)").arg(metadata.page + 1).arg(metadata.pageCount);
}

} // namespace quillane
