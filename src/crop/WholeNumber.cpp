/*
 * Parses the leading whole number of a text, as the crop fields read it, in decimal or
 * hexadecimal, with its result held inside the int range.
 */
#include "crop/WholeNumber.h"

#include <algorithm>
#include <limits>

namespace quillane {

int readWholeNumber(const QString& text) {
    qsizetype i = 0;
    // Only the space character is skipped; a tab or any other blank ends the number at once and
    // gives 0.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        // Only ASCII digits count, and letters only in base 16. So "$1F" reads as 31, while "1F"
        // stops at F and reads as 1.
        const int digit = text[i].isDigit() && text[i].unicode() < 128 ? text[i].unicode() - '0'
                          : base == 16 && text[i].toLower() >= u'a' && text[i].toLower() <= u'f'
                              ? text[i].toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0)
            break;
        // Capping at 2^40 keeps the long long from overflowing on any run of digits; the clamp
        // below then turns such a value into INT_MAX, or INT_MIN when negated.
        value = std::min<long long>(value * base + digit, 1LL << 40);
    }
    if (negative)
        value = -value;
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

} // namespace quillane
