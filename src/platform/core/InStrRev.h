#pragma once

#include <QString>

namespace quillane {

// 1-based position of the last occurrence of ch in text, or -1 (also for an empty text).
// Compares code unit for code unit.
inline int InStrRev(const QString& text, QChar ch) {
    for (qsizetype i = text.size(); i >= 1; --i) {
        if (text[i - 1] == ch)
            return int(i);
    }
    return -1;
}

} // namespace quillane
