/*
 * Rewrites peer text code point by code point. Control, format and line or paragraph separator
 * characters are escaped; everything else is copied unchanged.
 */
#include "platform/link/PeerText.h"

#include <QList>

namespace quillane {

namespace {

bool mustEscape(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

QString displayedPeerText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (!mustEscape(c))
            shown.append(QString::fromUcs4(&c, 1));
        else if (c < 0x100)
            shown.append(QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0')));
        else
            shown.append(QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0')));
    }
    return shown;
}

} // namespace quillane
