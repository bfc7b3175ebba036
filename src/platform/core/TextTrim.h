#pragma once

#include <QString>

namespace quillane {

// Removes leading and trailing blanks and control characters (every code unit up to U+0020).
inline QString trimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace quillane
