#include "platform/pictureio/JpegEntropy.h"

namespace quillane {

JpegBitReader JpegBitReader::refilled(JpegBitReader r) {
    // Byte by byte near an 0xFF: a stuffed pair gives one, a marker ends the data.
    r.m_bits &= r.m_count ? ~uint64_t(0) << (64 - r.m_count) : 0;
    while (r.m_count <= 56) {
        uint64_t byte = 0;
        if (r.m_at < r.m_end && *r.m_at != 0xFF) {
            byte = *r.m_at++;
        } else if (r.m_end - r.m_at >= 2 && r.m_at[1] == 0x00) {
            byte = 0xFF;
            r.m_at += 2;
        } else {
            ++r.m_padded; // a marker or the end: the data stops here
        }
        r.m_bits |= byte << (56 - r.m_count);
        r.m_count += 8;
        ++r.m_loaded;
    }
    return r;
}

bool JpegHuffmanTable::build(const JpegHuffmanCodes& codes, bool dc) {
    constexpr int lookupSize = 1 << kJpegLookupBits;
    // First each short code alone: its length and value at every lookup it begins.
    single.fill(0);
    m_values = codes.values;
    int32_t code = 0;
    int index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = codes.counts[std::size_t(length)];
        m_valueOffset[std::size_t(length)] = index - code;
        for (int i = 0; i < count; ++i, ++code, ++index) {
            const int symbol = codes.values[std::size_t(index)];
            if ((dc && symbol > 15) || code >= (int32_t(1) << length))
                return false; // over-full: no room for this code
            if (length > kJpegLookupBits)
                continue;
            const int shift = kJpegLookupBits - length;
            for (int at = code << shift; at < (code + 1) << shift; ++at)
                single[std::size_t(at)] = uint16_t(length | symbol << 8);
        }
        m_maxCode[std::size_t(length)] = count ? code - 1 : -1;
        // The codes of one length must leave the all-ones code free.
        if (code >= (int32_t(1) << length))
            return false;
        code <<= 1;
    }
    if (dc) {
        std::copy(single.begin(), single.end(), fast.begin());
        return true;
    }
    // Then, for AC, the codes that follow one another within the lookup.
    const auto advanceOf = [](int symbol) {
        const int run = symbol >> 4, bits = symbol & 15;
        // A zero value with a run other than 15 ends the block, as libjpeg reads it.
        return bits ? run + 1 : run == 15 ? 16 : 0;
    };
    for (int at = 0; at < lookupSize; ++at) {
        const uint16_t first = single[std::size_t(at)];
        if (!first) {
            fast[std::size_t(at)] = 0;
            continue;
        }
        const int firstSymbol = first >> 8;
        const int firstBits = (first & 0xFF) + (firstSymbol & 15);
        uint32_t taken = 0, moved = 0, ends = 0;
        for (int used = 0;;) {
            const uint16_t next = single[std::size_t((at << used) & (lookupSize - 1))];
            const int length = next & 0xFF, symbol = next >> 8;
            if (!next || used + length > kJpegLookupBits)
                break;
            const int advance = advanceOf(symbol);
            if (advance == 0) {
                taken += uint32_t(length);
                ends = 1;
                break;
            }
            if (moved + uint32_t(advance) >= 64)
                break;
            taken += uint32_t(length + (symbol & 15));
            moved += uint32_t(advance);
            used += length + (symbol & 15);
            if (used >= kJpegLookupBits)
                break;
        }
        fast[std::size_t(at)] = taken | moved << 5 | ends << 12 | uint32_t(firstBits) << 16 |
                                uint32_t(advanceOf(firstSymbol)) << 21;
    }
    return true;
}

} // namespace quillane
