#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>

namespace quillane {

// One Huffman table as a file defines it: how many codes of each length 1..16, and their
// values in code order.
struct JpegHuffmanCodes {
    bool defined = false;
    std::array<uint8_t, 17> counts{}; // counts[length], length 1..16
    std::array<uint8_t, 256> values{};
    int valueCount = 0;
};

struct JpegComponent {
    int id = 0;
    int h = 1, v = 1; // sampling factors
    // The first entries of its quantisation table, in the file's (zigzag) order: the DC
    // value's, then those of the three lowest AC coefficients (zigzag 1, 2 and 4).
    std::array<int, 5> quant{};
    int quantTable = 0;
    int dcTable = 0, acTable = 0;
    // Samples per block side at an eighth: 2 for chroma halved both ways, which libjpeg
    // decodes at a quarter (a 2x2 inverse DCT) rather than an eighth and repeats; else 1.
    int scale = 1;
};

enum class JpegColours { Grey, YCbCr, Rgb };

// What the draft decoder needs of a JPEG's headers, up to the start of its one scan.
struct JpegFrame {
    int width = 0, height = 0;
    int componentCount = 0;
    std::array<JpegComponent, 3> components{};
    int maxH = 1, maxV = 1;
    JpegColours colours = JpegColours::YCbCr;
    int restartInterval = 0; // MCUs between restart markers, 0 for none
    std::array<JpegHuffmanCodes, 4> dcTables{}, acTables{};
    std::size_t scanStart = 0; // offset of the first byte of entropy-coded data
    QByteArray iccProfile;     // the APP2 ICC_PROFILE chunks joined, empty when none
};

// Reads the markers of a baseline, Huffman-coded, 8-bit JPEG with 1 or 3 components whose
// sampling factors are 1 or 2, up to its first scan, which must hold every component and all
// of each block's coefficients (Ss 0, Se 63, no successive approximation). False for
// anything else: progressive, lossless or arithmetic-coded frames, 12-bit samples, four
// components, several scans, a height given only after the scan (DNL), damaged headers.
bool readJpegFrame(const uchar* data, std::size_t size, JpegFrame& frame);

} // namespace quillane
