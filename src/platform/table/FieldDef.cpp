/*
 * Converts values between three forms. normalizedValue takes what callers hand in, converts it and
 * throws on a mismatch. storedValue produces what the database holds: 0/1 integers for Booleans
 * and ISO text for date-times. loadedValue turns stored values back. Type names map both ways
 * through one table, and text is cut by code points, not UTF-16 units.
 */
#include "platform/table/FieldDef.h"

#include "platform/core/FacilityError.h"

#include <QDateTime>
#include <limits>

namespace quillane {

namespace {

struct TypeName {
    FieldType type;
    const char* name;
};
// Both name lookups scan this one table, so a type and its spelling always match in either
// direction.
constexpr TypeName kTypeNames[] = {{FieldType::AutoInc, "autoinc"},
                                   {FieldType::Text, "text"},
                                   {FieldType::Boolean, "boolean"},
                                   {FieldType::Integer, "integer"},
                                   {FieldType::DateTime, "datetime"}};

// Returns the error rather than throwing it, so callers write "throw notValid(...)".
FacilityError notValid(const FieldDef& field, const QVariant& value, const char* what) {
    return FacilityError(QStringLiteral("'%1' is not a valid %2 value for field '%3'.")
                             .arg(value.toString(), QLatin1String(what), field.name));
}

QVariant toBoolean(const FieldDef& field, const QVariant& value) {
    if (value.metaType().id() == QMetaType::Bool)
        return value;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        // After trimming, only true/false in any letter case, or exactly 1/0, are accepted; "yes"
        // or "2" throws.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u'1')
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == u'0')
            return false;
        throw notValid(field, value, "Boolean");
    }
    // Other types go through toLongLong: any nonzero number is true (5 gives true), and a value
    // with no numeric conversion throws.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        throw notValid(field, value, "Boolean");
    return number != 0;
}

QVariant toInteger(const FieldDef& field, const QVariant& value) {
    bool ok = false;
    // Strings are trimmed first, so " 42 " parses. The result must fit an int: 3000000000 throws
    // although it fits a qlonglong.
    const qlonglong number = value.metaType().id() == QMetaType::QString
                                 ? value.toString().trimmed().toLongLong(&ok)
                                 : value.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw notValid(field, value, "integer");
    return int(number);
}

QVariant toDateTime(const FieldDef& field, const QVariant& value) {
    QDateTime when;
    // Only a QDateTime or ISO text with optional milliseconds is accepted. Any other type leaves
    // `when` invalid and throws.
    if (value.metaType().id() == QMetaType::QDateTime)
        when = value.toDateTime();
    else if (value.metaType().id() == QMetaType::QString)
        when = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!when.isValid())
        throw notValid(field, value, "date and time");
    return when;
}

// Null is an invalid variant. Any string, even a null QString, is text: an empty path must
// compare equal to an empty path, so it is never written as Null.
bool isNullValue(const FieldDef& field, const QVariant& value) {
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return true;
    // For non-text fields, a variant holding a null value also counts as Null.
    return field.type != FieldType::Text && value.isNull();
}

QString nonNullText(const QVariant& value) {
    const QString text = value.toString();
    // A null QString becomes an empty non-null one, so stored text is never confused with Null.
    return text.isNull() ? QString::fromLatin1("") : text;
}

} // namespace

QString fieldTypeName(FieldType type) {
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type)
            return QLatin1String(entry.name);
    }
    return {};
}

bool fieldTypeFromName(const QString& name, FieldType* type) {
    for (const TypeName& entry : kTypeNames) {
        if (name == QLatin1String(entry.name)) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

QString cutToWidth(const QString& text, int width) {
    if (text.size() <= width)
        return text;
    qsizetype units = 0;
    // A high surrogate followed by a low one counts as one point and two units. For example, width
    // 2 over an emoji followed by "ab" takes units 0–1 for the pair and unit 2 for 'a', so three
    // units are kept.
    for (int points = 0; points < width && units < text.size(); ++points) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                          text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

QVariant normalizedValue(const FieldDef& field, const QVariant& value) {
    if (isNullValue(field, value))
        return {};
    switch (field.type) {
    case FieldType::Text: {
        const QString text = nonNullText(value);
        // Fields marked storedWhole are never cut; other text keeps at most `size` code points.
        return field.storedWhole ? text : cutToWidth(text, field.size);
    }
    case FieldType::Boolean:
        return toBoolean(field, value);
    case FieldType::AutoInc:
    case FieldType::Integer:
        return toInteger(field, value);
    case FieldType::DateTime:
        return toDateTime(field, value);
    }
    return {};
}

QVariant storedValue(const FieldDef& field, const QVariant& value) {
    if (isNullValue(field, value))
        return {};
    switch (field.type) {
    case FieldType::Text:
        return nonNullText(value);
    case FieldType::Boolean:
        // Booleans are stored as integer 0 or 1 and read back as nonzero.
        return qlonglong(value.toBool() ? 1 : 0);
    case FieldType::AutoInc:
    case FieldType::Integer:
        return value.toLongLong();
    case FieldType::DateTime:
        // Stored as ISO text with milliseconds, the same form that toDateTime accepts and
        // loadedValue parses.
        return value.toDateTime().toString(Qt::ISODateWithMs);
    }
    return {};
}

QVariant loadedValue(const FieldDef& field, const QVariant& stored) {
    // A stored NULL loads as an invalid variant, the same Null that normalizedValue returns.
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (field.type) {
    case FieldType::Text:
        return stored.toString();
    case FieldType::Boolean:
        return stored.toLongLong() != 0;
    case FieldType::AutoInc:
    case FieldType::Integer:
        return stored.toInt();
    case FieldType::DateTime:
        return QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    }
    return {};
}

} // namespace quillane
