/*
 * Turns a picture into a single-frame GIF. The ARGB32 copy is first indexed exactly, and only when
 * it holds more than 256 keys is it quantised and dithered with libimagequant; either way the
 * result is a palette, at most one transparent index and one index per pixel. writeGif pads the
 * palette to a power of two, then writes the screen descriptor, a graphics control extension when
 * there is transparency, the image descriptor and the rows through giflib's callback into the
 * QIODevice.
 */
#include "platform/pictureio/GifWriter.h"

#include <QHash>
#include <QIODevice>
#include <gif_lib.h>
#include <libimagequant.h>
#include <memory>
#include <vector>

namespace quillane {

namespace {

// Limits both the exact palette and the quantiser's palette.
constexpr int kMaxColours = 256;
// GIF stores width and height in 16-bit fields.
constexpr int kMaxGifSide = 65535;

// GIF has one bit of alpha: less than half opaque is transparent.
bool isTransparent(QRgb pixel) {
    return qAlpha(pixel) < 128;
}

struct IndexedPicture {
    std::vector<GifColorType> palette;
    int transparentIndex = -1;
    std::vector<GifPixelType> indices; // one per pixel, row after row
};

// A picture of at most 256 colours (transparency counting as one) keeps them exactly.
bool indexExactly(const QImage& argb, IndexedPicture& result) {
    QHash<QRgb, int> indexOf;
    // Every transparent pixel maps to this one key whatever its colour, and no opaque key can
    // equal 0 because its alpha is forced to 0xff.
    const QRgb transparentKey = 0; // opaque colours all carry alpha 0xff
    result.indices.resize(std::size_t(argb.width()) * std::size_t(argb.height()));
    std::size_t next = 0;
    // No key can be 1 (keys are 0 or carry alpha 0xff), so the first pixel always does a lookup.
    QRgb lastKey = 1;
    int lastIndex = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb key = isTransparent(line[x]) ? transparentKey : (line[x] | 0xff000000u);
            // A run of one colour reuses lastIndex without touching the hash.
            if (key != lastKey) {
                auto found = indexOf.constFind(key);
                if (found == indexOf.constEnd()) {
                    // Transparency takes a slot: 255 opaque colours plus transparency fit, 256
                    // opaque colours plus transparency fail on the 257th key.
                    if (indexOf.size() == kMaxColours)
                        return false;
                    const int index = int(result.palette.size());
                    found = indexOf.insert(key, index);
                    // The transparent key's entry comes out as black, since qRed/qGreen/qBlue of 0
                    // are all 0.
                    result.palette.push_back({GifByteType(qRed(key)), GifByteType(qGreen(key)),
                                              GifByteType(qBlue(key))});
                    if (key == transparentKey)
                        result.transparentIndex = index;
                }
                lastKey = key;
                lastIndex = *found;
            }
            result.indices[next++] = GifPixelType(lastIndex);
        }
    }
    return true;
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// A photo: libimagequant chooses the 256 colours and dithers, so that it still looks right.
bool indexByQuantising(const QImage& argb, IndexedPicture& result) {
    const int width = argb.width(), height = argb.height();
    // Transparent pixels become all-zero RGBA so that the quantiser treats them as one colour.
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
    unsigned char* out = rgba.data();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x, out += 4) {
            const QRgb p = line[x];
            const bool clear = isTransparent(p);
            out[0] = clear ? 0 : qRed(p);
            out[1] = clear ? 0 : qGreen(p);
            out[2] = clear ? 0 : qBlue(p);
            out[3] = clear ? 0 : 255;
        }
    }
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), kMaxColours) != LIQ_OK)
        return false;
    std::unique_ptr<liq_image, LiqDeleter> image(
        liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image)
        return false;
    liq_result* quantised = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &quantised) != LIQ_OK || !quantised)
        return false;
    std::unique_ptr<liq_result, LiqDeleter> owner(quantised);
    // Set on the result before liq_write_remapped_image, the step that does the dithering.
    liq_set_dithering_level(quantised, 1.0f);
    // One index byte per pixel: rgba holds 4 bytes per pixel, so this is width times height.
    result.indices.resize(rgba.size() / 4);
    if (liq_write_remapped_image(quantised, image.get(), result.indices.data(),
                                 result.indices.size()) != LIQ_OK)
        return false;

    const liq_palette* palette = liq_get_palette(quantised);
    if (!palette || palette->count == 0 || palette->count > unsigned(kMaxColours))
        return false;
    std::vector<GifPixelType> remap(palette->count);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color c = palette->entries[i];
        remap[i] = GifPixelType(i);
        result.palette.push_back({c.r, c.g, c.b});
        // Example: entries 3 and 7 both have alpha below 128; transparentIndex becomes 3 and
        // remap[7] is 3, so entry 7 stays in the palette but no pixel uses it.
        if (c.a < 128) { // every transparent entry becomes the one transparent index
            if (result.transparentIndex < 0)
                result.transparentIndex = int(i);
            remap[i] = GifPixelType(result.transparentIndex);
        }
    }
    for (GifPixelType& index : result.indices)
        index = remap[index];
    return true;
}

// giflib calls this for each chunk of output, with UserData set to the device given to EGifOpen;
// QIODevice::write returns -1 on error.
int writeToDevice(GifFileType* gif, const GifByteType* data, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return int(device->write(reinterpret_cast<const char*>(data), length));
}

} // namespace

bool writeGif(const QImage& image, QIODevice& device) {
    if (image.isNull() || image.width() > kMaxGifSide || image.height() > kMaxGifSide)
        return false;
    // Non-premultiplied ARGB32, so both indexers read the straight colour from each 32-bit QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    IndexedPicture picture;
    if (!indexExactly(argb, picture)) {
        // indexExactly may have filled part of the palette and indices before giving up.
        picture = IndexedPicture();
        if (!indexByQuantising(argb, picture))
            return false;
    }

    // Examples: 1 colour gives 2 entries, 5 give 8, 256 stay 256.
    int mapSize = 2; // a GIF colour table holds a power of two entries, at least two
    while (mapSize < int(picture.palette.size()))
        mapSize *= 2;
    // Padding entries are black; no index points at them.
    picture.palette.resize(std::size_t(mapSize), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(mapSize, picture.palette.data());
    if (!map)
        return false;

    int error = 0;
    GifFileType* gif = EGifOpen(&device, writeToDevice, &error);
    if (!gif) {
        GifFreeMapObject(map);
        return false;
    }
    // GIF89 is needed for the graphics control extension that carries the transparent index.
    EGifSetGifVersion(gif, true);
    // 8 bits of colour resolution, background index 0 and the padded palette as the global colour
    // table.
    bool ok = EGifPutScreenDesc(gif, argb.width(), argb.height(), 8, 0, map) == GIF_OK;
    GifFreeMapObject(map); // the file keeps its own copy
    if (ok && picture.transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = picture.transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    // At the origin, not interlaced, with no local table, so the global one applies.
    ok = ok && EGifPutImageDesc(gif, 0, 0, argb.width(), argb.height(), false, nullptr) == GIF_OK;
    // Each row is width indices taken from the flat index buffer; the loop stops at the first
    // failing row.
    for (int y = 0; ok && y < argb.height(); ++y)
        ok = EGifPutLine(gif, picture.indices.data() + std::size_t(y) * argb.width(),
                         argb.width()) == GIF_OK;
    int closeError = 0;
    // Called even after an earlier failure so that giflib frees the file; a failed close also
    // counts as failure.
    if (EGifCloseFile(gif, &closeError) != GIF_OK)
        ok = false;
    return ok;
}

} // namespace quillane
