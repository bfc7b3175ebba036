/*
 * Keeps the program's options in a one-row table file. optionFields lists the columns, the free
 * functions move values between that row and StoredOptions, and OptionsStore names the file, opens
 * it, runs one of them and closes it. Reading skips Null columns, so a value never stored keeps
 * its default. The quality columns come from one table of pointers to SaveQualities members, which
 * drives the column list, the reads and the writes alike. A ClosesTable guard closes the file on
 * every exit, thrown errors included.
 */
#include "options/OptionsStore.h"

#include "platform/core/FacilityError.h"
#include "platform/core/Ui.h"
#include "platform/table/Table.h"

#include <QFileInfo>
#include <algorithm>

namespace quillane {

namespace {

// Column names shared by optionFields and the row readers and writers, so both use the same names.
const QString kStyle = QStringLiteral("Style");
const QString kStartPicture = QStringLiteral("StartPicture");
const QString kUseHGrid = QStringLiteral("UseHGrid");
const QString kUseVGrid = QStringLiteral("UseVGrid");
const QString kLastUpdated = QStringLiteral("LastUpdated");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kHeight = QStringLiteral("Height");
const QString kWidth = QStringLiteral("Width");
const QString kLocalUser = QStringLiteral("LocalUser");
const QString kSlideSeconds = QStringLiteral("SlideSeconds");
const QString kSlideWraps = QStringLiteral("SlideWraps");

// The save quality of each format that takes one, in two fields each, added after the others
// (an options file written before them gets them Null, which leaves the defaults).
struct QualityFields {
    QString quality;
    QString lossless;
    // The SaveQualities member these two columns hold, applied with .* in readQualities and
    // writeQualities.
    FormatQuality SaveQualities::*member;
};
const QualityFields kQualityFields[] = {
    {QStringLiteral("WebpQuality"), QStringLiteral("WebpLossless"), &SaveQualities::webp},
    {QStringLiteral("AvifQuality"), QStringLiteral("AvifLossless"), &SaveQualities::avif},
    {QStringLiteral("JxlQuality"), QStringLiteral("JxlLossless"), &SaveQualities::jxl},
};

// Every operation lets the file go when it is done, also when it fails.
struct ClosesTable {
    Table& table;
    // Runs on a return and on a thrown error alike, so each OptionsStore operation closes the file
    // however it ends.
    ~ClosesTable() { table.close(); }
};

// Puts the first row by ID into editing, appending one when the table is empty.
void editFirstRow(Table& table) {
    table.setIndexFieldNames(QStringLiteral("ID"));
    if (table.isEmpty()) {
        // The appended row, like the edited one below, is left open for the caller's setValue
        // calls and its post.
        table.append();
        return;
    }
    table.first();
    table.edit();
}

void readText(const Table& table, const QString& field, QString& into) {
    // A Null column leaves `into` as it was, which is how defaults survive columns an older file
    // lacks.
    if (!table.isNull(field))
        into = table.text(field);
}

void readBool(const Table& table, const QString& field, bool& into) {
    if (!table.isNull(field))
        into = table.value(field).toBool();
}

void readInt(const Table& table, const QString& field, int& into) {
    if (!table.isNull(field))
        into = table.value(field).toInt();
}

// A quality outside 1..99 (a file edited by hand) leaves the default.
void readQualities(const Table& table, SaveQualities& qualities) {
    for (const QualityFields& fields : kQualityFields) {
        FormatQuality& into = qualities.*fields.member;
        // Starts at 0, so a Null quality column leaves 0; with qualities counted from 1, that
        // fails the range test and keeps the default.
        int quality = 0;
        readInt(table, fields.quality, quality);
        if (quality >= kMinimumSaveQuality && quality <= kMaximumLossyQuality)
            into.quality = quality;
        // The lossless flag is read on its own, so a stored flag counts even when its quality was
        // out of range.
        readBool(table, fields.lossless, into.lossless);
    }
}

void writeQualities(Table& table, const SaveQualities& qualities) {
    for (const QualityFields& fields : kQualityFields) {
        table.setValue(fields.quality, (qualities.*fields.member).quality);
        table.setValue(fields.lossless, (qualities.*fields.member).lossless);
    }
}

void writePlacement(Table& table, const StoredOptions& options) {
    table.setValue(kLeft, options.WINLEFT);
    table.setValue(kTop, options.WINTOP);
    table.setValue(kHeight, options.WINHEIGHT);
    table.setValue(kWidth, options.WINWIDTH);
}

} // namespace

FieldDefs optionFields() {
    // ID auto-increments, and the row with the first ID is the options row.
    FieldDefs fields{{QStringLiteral("ID"), FieldType::AutoInc, 0, false},
                     {kStyle, FieldType::Text, 25, false},
                     {kStartPicture, FieldType::Text, 150, true},
                     {kUseHGrid, FieldType::Boolean, 0, false},
                     {kUseVGrid, FieldType::Boolean, 0, false},
                     {kLastUpdated, FieldType::DateTime, 0, false},
                     {kLeft, FieldType::Integer, 0, false},
                     {kTop, FieldType::Integer, 0, false},
                     {kHeight, FieldType::Integer, 0, false},
                     {kWidth, FieldType::Integer, 0, false},
                     {kLocalUser, FieldType::Text, 25, false}};
    for (const QualityFields& quality : kQualityFields) {
        // Each format adds its quality column, then its lossless column, in kQualityFields order:
        // WebP, AVIF, then JPEG XL.
        fields.append({quality.quality, FieldType::Integer, 0, false});
        fields.append({quality.lossless, FieldType::Boolean, 0, false});
    }
    // Later columns again: a file written before them gets them added, Null, on opening.
    fields.append({kSlideSeconds, FieldType::Integer, 0, false});
    fields.append({kSlideWraps, FieldType::Boolean, 0, false});
    return fields;
}

bool readOptionsRow(Table& table, StoredOptions& options) {
    table.setIndexFieldNames(QStringLiteral("ID"));
    // An empty table leaves the options untouched; LastUpdated is written but never read here.
    if (table.isEmpty())
        return false;
    table.first();
    readText(table, kStyle, options.STYLE_NAME);
    readText(table, kStartPicture, options.STARTUP_PICTURE);
    readBool(table, kUseHGrid, options.HGRIDLINES_FLG);
    readBool(table, kUseVGrid, options.VGRIDLINES_FLG);
    readInt(table, kLeft, options.WINLEFT);
    readInt(table, kTop, options.WINTOP);
    readInt(table, kHeight, options.WINHEIGHT);
    readInt(table, kWidth, options.WINWIDTH);
    readText(table, kLocalUser, options.LOCAL_USER);
    readQualities(table, options.SAVE_QUALITY);
    readInt(table, kSlideSeconds, options.slideshow.seconds);
    // A value edited by hand outside the range the options window offers is brought into it.
    options.slideshow.seconds = std::clamp(
        options.slideshow.seconds, SlideshowSettings::kMinSeconds, SlideshowSettings::kMaxSeconds);
    readBool(table, kSlideWraps, options.slideshow.wraps);
    return true;
}

void writeOptionsRow(Table& table, const StoredOptions& options, const QDateTime& now) {
    editFirstRow(table);
    table.setValue(kStyle, options.STYLE_NAME);
    table.setValue(kStartPicture, options.STARTUP_PICTURE);
    table.setValue(kUseHGrid, options.HGRIDLINES_FLG);
    table.setValue(kUseVGrid, options.VGRIDLINES_FLG);
    table.setValue(kLastUpdated, now);
    writePlacement(table, options);
    table.setValue(kLocalUser, options.LOCAL_USER);
    writeQualities(table, options.SAVE_QUALITY);
    table.setValue(kSlideSeconds, options.slideshow.seconds);
    table.setValue(kSlideWraps, options.slideshow.wraps);
    // Ends the append or edit that editFirstRow began.
    table.post();
}

bool writePlacementRow(Table& table, const StoredOptions& options) {
    table.setIndexFieldNames(QStringLiteral("ID"));
    // Unlike writeOptionsRow, no row is appended here.
    if (table.isEmpty())
        return false;
    table.first();
    table.edit();
    writePlacement(table, options);
    table.post();
    return true;
}

bool OptionsStore::read(const QString& path, StoredOptions& options) {
    // QFileInfo::exists follows symbolic links, so a link to a missing file counts as absent
    // there; isSymLink sends such a link on to opening instead of taking it as nothing stored.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return false; // nothing stored yet: the defaults stand
    return openAndRead(path, options);
}

void OptionsStore::makeIfMissing(const QString& path) {
    if (QFileInfo::exists(path))
        return;
    StoredOptions unread;
    // The options read are discarded; only the opening, which makes the file, matters.
    openAndRead(path, unread); // opening a missing file makes it, empty
}

bool OptionsStore::openAndRead(const QString& path, StoredOptions& options) {
    m_table.setFileName(path);
    // Declared before the try, so the close also runs after the catch below has reported an error.
    const ClosesTable closes{m_table};
    // The show sequence must go on whatever the file holds: a failure here leaves the
    // defaults standing and is reported once.
    try {
        const OpenOutcome outcome = m_table.openOrRecover(optionFields());
        // A recovered file is reported, then returns false at the next test because it is not
        // Opened, so no row is read and the defaults stand.
        if (outcome.status == OpenOutcome::Status::Recovered)
            m_ui.showError(m_messageParent, outcome.message);
        if (outcome.status != OpenOutcome::Status::Opened)
            return false; // a new, empty table: nothing to read
        return readOptionsRow(m_table, options);
    } catch (const FacilityError& error) {
        m_ui.showError(m_messageParent, error.message());
        return false;
    }
}

void OptionsStore::write(const QString& path, const StoredOptions& options, const QDateTime& now) {
    m_table.setFileName(path);
    const ClosesTable closes{m_table};
    // No try here, unlike openAndRead: a FacilityError reaches the caller, and the guard still
    // closes the file.
    const OpenOutcome outcome = m_table.openOrRecover(optionFields());
    if (outcome.status == OpenOutcome::Status::Recovered)
        m_ui.showError(m_messageParent, outcome.message);
    // writeOptionsRow appends the row when the table is empty, so a newly made file gets one.
    writeOptionsRow(m_table, options, now);
}

void OptionsStore::writePlacement(const QString& path, const StoredOptions& options) {
    m_table.setFileName(path);
    const ClosesTable closes{m_table};
    // Plain open, with no recovery or report; writePlacementRow leaves an empty table as it is.
    m_table.open(optionFields());
    writePlacementRow(m_table, options);
}

} // namespace quillane
