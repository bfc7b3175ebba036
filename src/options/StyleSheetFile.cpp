#include "options/StyleSheetFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace quillane::StyleSheetFile {

namespace {

bool isTextByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

bool isCompleteSheet(const QByteArray& bytes) {
    if (!std::all_of(bytes.begin(), bytes.end(), isTextByte) || !isValidUtf8(bytes))
        return false;
    int depth = 0;
    int blocks = 0;
    bool afterLastBlock = false; // something other than blanks follows the last closed block
    char quote = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '/' && i + 1 < bytes.size() && bytes[i + 1] == '*') {
            const qsizetype end = bytes.indexOf("*/", i + 2);
            if (end < 0)
                return false; // an open comment: the file was cut
            i = end + 1;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            afterLastBlock = true;
            break;
        case '{':
            ++depth;
            break;
        case '}':
            if (--depth < 0)
                return false;
            if (depth == 0) {
                ++blocks;
                afterLastBlock = false;
            }
            break;
        default:
            if (depth == 0 && !QChar::isSpace(static_cast<unsigned char>(c)))
                afterLastBlock = true;
        }
    }
    return quote == 0 && depth == 0 && blocks > 0 && !afterLastBlock;
}

std::optional<QString> read(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt; // a folder, a device or a pipe would never end or mean nothing
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return std::nullopt;
    // One byte more than allowed tells a file that grew since its size was taken.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxBytes)
        return std::nullopt;
    if (!isCompleteSheet(bytes))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

bool apply(const QString& path) {
    const std::optional<QString> sheet = read(path);
    if (!sheet)
        return false;
    // Setting a sheet re-polishes every widget: skip it when nothing changes.
    if (qApp->styleSheet() != *sheet)
        qApp->setStyleSheet(*sheet);
    return true;
}

} // namespace quillane::StyleSheetFile
