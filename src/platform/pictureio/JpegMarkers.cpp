#include "platform/pictureio/JpegMarkers.h"

#include <cstring>

namespace quillane {

namespace {

int bigEndian16(const uchar* p) {
    return (p[0] << 8) | p[1];
}

bool readFrameHeader(const uchar* seg, std::size_t length, JpegFrame& frame) {
    if (length < 6 || seg[0] != 8)
        return false; // 12-bit samples are for libjpeg's own path
    frame.height = bigEndian16(seg + 1);
    frame.width = bigEndian16(seg + 3);
    frame.componentCount = seg[5];
    // A height of 0 is given later by a DNL marker: too rare to be worth it here.
    if (frame.width == 0 || frame.height == 0 ||
        (frame.componentCount != 1 && frame.componentCount != 3) ||
        length < 6 + 3 * std::size_t(frame.componentCount))
        return false;
    frame.maxH = frame.maxV = 1;
    for (int i = 0; i < frame.componentCount; ++i) {
        const uchar* c = seg + 6 + 3 * i;
        JpegComponent& component = frame.components[i];
        component.id = c[0];
        component.h = c[1] >> 4;
        component.v = c[1] & 15;
        component.quantTable = c[2];
        if (component.h < 1 || component.h > 2 || component.v < 1 || component.v > 2 ||
            component.quantTable > 3)
            return false;
        frame.maxH = std::max(frame.maxH, component.h);
        frame.maxV = std::max(frame.maxV, component.v);
    }
    // A lone component's scan is not interleaved: one block per MCU whatever it declares.
    if (frame.componentCount == 1) {
        frame.components[0].h = frame.components[0].v = 1;
        frame.maxH = frame.maxV = 1;
    }
    for (int i = 0; i < frame.componentCount; ++i) {
        JpegComponent& component = frame.components[i];
        component.scale = 2 * component.h == frame.maxH && 2 * component.v == frame.maxV ? 2 : 1;
    }
    return true;
}

bool readHuffmanTables(const uchar* seg, std::size_t length, JpegFrame& frame) {
    while (length > 0) {
        if (length < 17)
            return false;
        const int tableClass = seg[0] >> 4, id = seg[0] & 15;
        if (tableClass > 1 || id > 3)
            return false;
        JpegHuffmanCodes& codes = tableClass == 0 ? frame.dcTables[id] : frame.acTables[id];
        int total = 0;
        for (int len = 1; len <= 16; ++len) {
            codes.counts[len] = seg[len];
            total += seg[len];
        }
        if (total > 256 || length < 17 + std::size_t(total))
            return false;
        std::memcpy(codes.values.data(), seg + 17, std::size_t(total));
        codes.valueCount = total;
        codes.defined = true;
        seg += 17 + total;
        length -= 17 + std::size_t(total);
    }
    return true;
}

// The first entries of each table the file defines (an empty table's first is -1).
using QuantTables = std::array<std::array<int, 5>, 4>;

bool readQuantTables(const uchar* seg, std::size_t length, QuantTables& tables) {
    while (length > 0) {
        const int precision = seg[0] >> 4, id = seg[0] & 15;
        const std::size_t entry = precision == 0 ? 64 : 128;
        if (precision > 1 || id > 3 || length < 1 + entry)
            return false;
        for (int i = 0; i < 5; ++i)
            tables[id][i] = precision == 0 ? seg[1 + i] : bigEndian16(seg + 1 + 2 * i);
        seg += 1 + entry;
        length -= 1 + entry;
    }
    return true;
}

bool readScanHeader(const uchar* seg, std::size_t length, const QuantTables& quant,
                    JpegFrame& frame) {
    const int count = length > 0 ? seg[0] : 0;
    // One scan with every component, in frame order (the order of blocks in an MCU).
    if (count != frame.componentCount || length < 1 + 2 * std::size_t(count) + 3)
        return false;
    for (int i = 0; i < count; ++i) {
        JpegComponent& component = frame.components[i];
        const uchar* c = seg + 1 + 2 * i;
        component.dcTable = c[1] >> 4;
        component.acTable = c[1] & 15;
        if (c[0] != component.id || component.dcTable > 3 || component.acTable > 3 ||
            !frame.dcTables[component.dcTable].defined ||
            !frame.acTables[component.acTable].defined || quant[component.quantTable][0] < 0)
            return false;
        component.quant = quant[component.quantTable];
    }
    const uchar* spectral = seg + 1 + 2 * count;
    return spectral[0] == 0 && spectral[1] == 63 && spectral[2] == 0;
}

// The colour model libjpeg infers for three components: a JFIF marker means YCbCr, an Adobe
// marker's transform 0 means RGB, and without either, components named R, G, B are RGB.
JpegColours colourModel(const JpegFrame& frame, bool jfif, int adobeTransform) {
    if (frame.componentCount == 1)
        return JpegColours::Grey;
    if (jfif)
        return JpegColours::YCbCr;
    if (adobeTransform >= 0)
        return adobeTransform == 0 ? JpegColours::Rgb : JpegColours::YCbCr;
    const auto& c = frame.components;
    return c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B' ? JpegColours::Rgb
                                                              : JpegColours::YCbCr;
}

} // namespace

bool readJpegFrame(const uchar* data, std::size_t size, JpegFrame& frame) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    QuantTables quant;
    for (auto& table : quant)
        table.fill(-1);
    bool sawFrame = false, jfif = false;
    int adobeTransform = -1;
    std::size_t pos = 2;
    for (;;) {
        if (pos >= size || data[pos] != 0xFF)
            return false;
        while (pos < size && data[pos] == 0xFF)
            ++pos; // fill bytes
        if (pos + 3 > size)
            return false;
        const int marker = data[pos++];
        const std::size_t length = std::size_t(bigEndian16(data + pos));
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9) || length < 2 ||
            length > size - pos)
            return false; // no segment of its own, or none that belongs before the scan
        const uchar* seg = data + pos + 2;
        const std::size_t segLength = length - 2;
        switch (marker) {
        case 0xC0: // baseline
        case 0xC1: // extended, Huffman-coded: the same scan layout at 8 bits
            if (sawFrame || !readFrameHeader(seg, segLength, frame))
                return false;
            sawFrame = true;
            break;
        case 0xC4:
            if (!readHuffmanTables(seg, segLength, frame))
                return false;
            break;
        case 0xDB:
            if (!readQuantTables(seg, segLength, quant))
                return false;
            break;
        case 0xDD:
            if (segLength < 2)
                return false;
            frame.restartInterval = bigEndian16(seg);
            break;
        case 0xDA:
            if (!sawFrame || !readScanHeader(seg, segLength, quant, frame))
                return false;
            frame.colours = colourModel(frame, jfif, adobeTransform);
            frame.scanStart = pos + length;
            return true;
        case 0xE0:
            jfif = jfif || (segLength >= 5 && std::memcmp(seg, "JFIF\0", 5) == 0);
            break;
        case 0xE2:
            if (segLength > 14 && std::memcmp(seg, "ICC_PROFILE\0", 12) == 0)
                frame.iccProfile.append(reinterpret_cast<const char*>(seg + 14),
                                        qsizetype(segLength - 14));
            break;
        case 0xEE:
            if (segLength >= 12 && std::memcmp(seg, "Adobe", 5) == 0)
                adobeTransform = seg[11];
            break;
        default:
            // Other frame types (progressive, lossless, arithmetic coding) are not ours;
            // every other segment (APPn, COM) is skipped.
            if ((marker >= 0xC2 && marker <= 0xCF) || marker == 0xDC || marker == 0xDE ||
                marker == 0xDF)
                return false;
            break;
        }
        pos += length;
    }
}

} // namespace quillane
