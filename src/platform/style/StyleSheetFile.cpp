#include "platform/style/StyleSheetFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <private/qcssparser_p.h>

namespace quillane {

std::optional<QString> readStyleSheet(const QString& path) {
    const QFileInfo info(path);
    // Only regular files: a pipe or a device would block or never end.
    if (!info.isFile() || info.size() > kMaxStyleFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file may have grown since it was measured: read one byte past the cap to know.
    const QByteArray bytes = file.read(kMaxStyleFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxStyleFileBytes)
        return std::nullopt;
    if (bytes.contains('\0'))
        return std::nullopt; // binary
    // Stray bytes in a comment of a hand-edited file do no harm; binary fails the parse.
    QString sheet = QString::fromUtf8(bytes);
    if (!isUsableStyleSheet(sheet))
        return std::nullopt;
    return sheet;
}

namespace {

bool parsesWithRules(const QString& sheet) {
    // The same parse that the style sheet style runs on the application's sheet: what fails
    // here would be thrown away there, leaving the windows without any style.
    QCss::Parser parser(sheet);
    QCss::StyleSheet parsed;
    if (!parser.parse(&parsed))
        return false;
    // The parse files rules under their type and object names; the rest stay in the list.
    return !parsed.styleRules.isEmpty() || !parsed.nameIndex.isEmpty() ||
           !parsed.idIndex.isEmpty() || !parsed.mediaRules.isEmpty() || !parsed.pageRules.isEmpty();
}

} // namespace

bool isUsableStyleSheet(const QString& sheet) {
    // Going down the style list reads the same few files again and again: the verdict on a
    // text already seen saves a parse that costs as much as restyling a dozen widgets. Only
    // sheets of a style's size are kept, so that a few big files cannot fill the memory.
    constexpr qsizetype kLargestKept = 64 * 1024;
    if (sheet.size() > kLargestKept)
        return parsesWithRules(sheet);
    static QMutex mutex;
    static QHash<QString, bool> verdicts;
    const QMutexLocker lock(&mutex);
    if (const auto seen = verdicts.constFind(sheet); seen != verdicts.constEnd())
        return *seen;
    if (verdicts.size() >= 64)
        verdicts.clear();
    const bool usable = parsesWithRules(sheet);
    verdicts.insert(sheet, usable);
    return usable;
}

} // namespace quillane
