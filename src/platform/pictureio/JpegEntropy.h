#pragma once

// Reading a JPEG scan's entropy-coded data only as far as a draft needs it: each block's DC
// difference, its AC coefficients stepped over without their values.
#include "platform/pictureio/JpegMarkers.h"

#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillane {

// The bits of entropy-coded data, most significant first, with the stuffed zero after each
// 0xFF taken out. At a marker (or the end of the data) it stops and feeds zero bytes, which
// it counts: a decode that took them ran past its data.
class JpegBitReader {
public:
    JpegBitReader() = default;
    JpegBitReader(const uchar* at, const uchar* end) : m_at(at), m_end(end) {}

    // Makes at least 32 bits available (zeros past the data). Eight bytes without an 0xFF
    // (the common case) go in at once, whether needed yet or not: a branch on the count
    // would be mispredicted half the time. The whole bytes that fit are counted, and the
    // rest of the word below them is the data's next bits anyway.
    void fill() {
        if (m_end - m_at >= 8) {
            uint64_t word;
            std::memcpy(&word, m_at, 8);
            word = __builtin_bswap64(word);
            const uint64_t inverted = ~word; // an 0xFF byte is now a zero byte
            if (((inverted - 0x0101010101010101ULL) & word & 0x8080808080808080ULL) == 0) {
                m_bits |= word >> m_count;
                const int bytes = (63 - m_count) >> 3;
                m_at += bytes;
                m_loaded += uint64_t(bytes);
                m_count |= 56;
                return;
            }
        }
        if (m_count < 32)
            *this = refilled(*this);
    }
    // The next `n` (1..32) bits, not consumed.
    uint32_t peek(int n) const { return uint32_t(m_bits >> (64 - n)); }
    void skip(int n) {
        m_bits <<= n;
        m_count -= n;
    }
    uint32_t take(int n) {
        const uint32_t value = peek(n);
        skip(n);
        return value;
    }

    // Bits consumed since the start, counted in the data without its stuffed zeros (and
    // with the zero bytes fed past its end).
    uint64_t position() const { return m_loaded * 8 - uint64_t(m_count); }
    // True while everything consumed so far was real data.
    bool withinData() const { return position() <= (m_loaded - m_padded) * 8; }
    bool pastData() const { return m_padded > 0; }
    // True once the data has ended and all of it is consumed.
    bool atDataEnd() const { return m_padded > 0 && position() >= (m_loaded - m_padded) * 8; }
    // The next byte not yet taken into the bits: a marker's 0xFF once the data has ended.
    const uchar* next() const { return m_at; }
    // Starts again at `at` (after a restart marker), keeping the count of bits consumed.
    void restartAt(const uchar* at) {
        m_at = at;
        m_bits = 0;
        m_loaded = position() / 8 + (position() % 8 != 0);
        m_count = 0;
        m_padded = 0;
    }

private:
    // Taken and given by value, so that a decoding loop keeps its reader in registers.
    static JpegBitReader refilled(JpegBitReader reader);

    const uchar* m_at = nullptr;
    const uchar* m_end = nullptr;
    uint64_t m_bits = 0;   // the valid bits at the top; below them, possibly the next bits
    int m_count = 0;       // valid bits in m_bits
    uint64_t m_loaded = 0; // bytes taken into m_bits, stuffing removed, fed zeros included
    uint64_t m_padded = 0; // zero bytes fed past the data
};

// Lookups on the next kJpegLookupBits bits; longer codes take the slow path.
constexpr int kJpegLookupBits = 12;

// One Huffman table made ready for decoding.
class JpegHuffmanTable {
public:
    // False for a table that is not a prefix code or, for a DC table, holds a value over 15.
    bool build(const JpegHuffmanCodes& codes, bool dc);

    // DC: bits 0-7 the code's length, bits 8-15 its value (the difference's bit count).
    // AC: the codes that start within the lookup, read one after another: bits 0-4 the bits
    // all of them take (codes and value bits), bits 5-11 how far they move the coefficient
    // index, bit 12 set when the last one ends the block; and the first code alone: bits
    // 16-20 its bits, bits 21-25 how far it moves the index (16 for a run of zeros, 0 for
    // the end of the block). 0 where the first code is longer than the lookup.
    std::array<uint32_t, 1 << kJpegLookupBits> fast{};

    // Each short code alone: bits 0-7 its length, bits 8-15 its symbol; 0 for longer codes.
    std::array<uint16_t, 1 << kJpegLookupBits> single{};

    // The symbol of the code at the reader, consumed; -1 for no code.
    int symbol(JpegBitReader& reader) const {
        if (const uint16_t entry = single[reader.peek(kJpegLookupBits)]) {
            reader.skip(entry & 0xFF);
            return entry >> 8;
        }
        return slowSymbol(reader);
    }

    // The symbol of a longer code at the reader, consumed; -1 for no code.
    int slowSymbol(JpegBitReader& reader) const {
        const uint32_t bits = reader.peek(16);
        for (int length = kJpegLookupBits + 1; length <= 16; ++length) {
            const int32_t code = int32_t(bits >> (16 - length));
            if (code <= m_maxCode[length]) {
                reader.skip(length);
                return m_values[std::size_t(code + m_valueOffset[length])];
            }
        }
        return -1;
    }

private:
    std::array<int32_t, 17> m_maxCode{};
    std::array<int32_t, 17> m_valueOffset{};
    std::array<uint8_t, 256> m_values{};
};

// A value of `size` bits as the format signs it (a leading 0 bit means negative).
inline int extendJpegValue(uint32_t bits, int size) {
    return size == 0                   ? 0
           : bits < (1u << (size - 1)) ? int(bits) - int((1u << size) - 1)
                                       : int(bits);
}

namespace detail {

// Steps over a block's AC coefficients from index `k` on.
[[gnu::always_inline]] inline bool skipJpegAc(JpegBitReader& reader,
                                              const JpegHuffmanTable& acTable, int k) {
    for (;;) {
        reader.fill();
        const uint32_t entry = acTable.fast[reader.peek(kJpegLookupBits)];
        int advance;
        if (entry) {
            // Several codes at once, unless they might run into the next block.
            const int all = int(entry >> 5) & 0x7F;
            if (k + all < 64) {
                reader.skip(int(entry & 31));
                if (entry & (1u << 12))
                    return true;
                k += all;
                continue;
            }
            reader.skip(int(entry >> 16) & 31);
            advance = int(entry >> 21) & 31;
        } else {
            const int symbol = acTable.slowSymbol(reader);
            if (symbol < 0)
                return false;
            const int run = symbol >> 4, bits = symbol & 15;
            reader.skip(bits);
            advance = bits ? run + 1 : run == 15 ? 16 : 0;
        }
        if (advance == 0)
            return true;
        k += advance;
        if (k >= 64)
            return k == 64;
    }
}

[[gnu::always_inline]] inline bool readJpegDc(JpegBitReader& reader,
                                              const JpegHuffmanTable& dcTable, int& dc) {
    reader.fill();
    int size;
    if (const uint32_t entry = dcTable.fast[reader.peek(kJpegLookupBits)]) {
        reader.skip(int(entry & 0xFF));
        size = int(entry >> 8);
    } else if ((size = dcTable.slowSymbol(reader)) < 0) {
        return false;
    }
    dc = size ? extendJpegValue(reader.take(size), size) : 0;
    return true;
}

// Reads the values of the AC coefficients at zigzag 1, 2 and 4 into `low` (zero when
// absent) and steps over the rest.
inline bool readLowJpegAc(JpegBitReader& reader, const JpegHuffmanTable& acTable,
                          std::array<int16_t, 3>& low) {
    low = {};
    int k = 1;
    while (k <= 4) {
        reader.fill();
        const int symbol = acTable.symbol(reader);
        if (symbol < 0)
            return false;
        const int run = symbol >> 4, bits = symbol & 15;
        if (bits == 0) {
            if (run != 15)
                return true; // the end of the block
            k += 16;
            continue;
        }
        k += run;
        if (k > 63)
            return false;
        const int value = extendJpegValue(reader.take(bits), bits);
        if (k == 1 || k == 2 || k == 4)
            low[std::size_t(k == 4 ? 2 : k - 1)] = int16_t(value);
        ++k;
    }
    return k >= 64 ? k == 64 : skipJpegAc(reader, acTable, k);
}

} // namespace detail

// Reads one block: its DC difference into `dc`, its AC coefficients stepped over. False for
// a code that is not in a table or coefficients running past the block's 64.
inline bool skipJpegBlock(JpegBitReader& state, const JpegHuffmanTable& dcTable,
                          const JpegHuffmanTable& acTable, int& dc) {
    JpegBitReader reader = state; // a copy the compiler can keep in registers
    const bool sound =
        detail::readJpegDc(reader, dcTable, dc) && detail::skipJpegAc(reader, acTable, 1);
    state = reader;
    return sound;
}

// The same, with the values of the three lowest AC coefficients (zigzag 1, 2 and 4).
inline bool skipJpegBlock(JpegBitReader& state, const JpegHuffmanTable& dcTable,
                          const JpegHuffmanTable& acTable, int& dc, std::array<int16_t, 3>& low) {
    JpegBitReader reader = state;
    const bool sound =
        detail::readJpegDc(reader, dcTable, dc) && detail::readLowJpegAc(reader, acTable, low);
    state = reader;
    return sound;
}

} // namespace quillane
