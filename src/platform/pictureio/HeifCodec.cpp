/*
 * Decodes the primary image of an in-memory HEIF file into a premultiplied QImage. libheif reads
 * the bytes without copying them, the handle's size is checked against the pixel budget before
 * decoding, and decoding asks for 8-bit interleaved RGBA with the file's transformations applied.
 * The decoded plane is checked again, converted into a picture from allocateDecodedPicture and
 * given the colour space from the handle's ICC or nclx profile.
 */
#include "platform/pictureio/HeifCodec.h"
#include "platform/pictureio/DecodedPixels.h"

#include <libheif/heif.h>
#include <memory>

namespace quillane {

namespace {

// One overload per libheif type, so HeifPointer<T> frees each object with its own release call.
struct HeifDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image* image) const { heif_image_release(image); }
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
template <typename T> using HeifPointer = std::unique_ptr<T, HeifDeleter>;

QColorSpace colourSpaceOf(const heif_image_handle* handle) {
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        // A profile size of 0 gives an empty array, which yields no colour space.
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
        if (icc.isEmpty() ||
            heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
            return {};
        // Only primaries and transfer characteristics are passed on; the nclx struct is freed once
        // they are read.
        const QColorSpace space = colourSpaceFromCodePoints(int(nclx->color_primaries),
                                                            int(nclx->transfer_characteristics));
        heif_nclx_color_profile_free(nclx);
        return space;
    }
    default:
        return {};
    }
}

} // namespace

QImage decodeHeif(const uchar* data, std::size_t size, qint64 pixelBudget,
                  PixelBufferProvider* buffers) {
    if (size == 0)
        return {};
    HeifPointer<heif_context> context(heif_context_alloc());
    if (!context)
        return {};
    // Nothing is copied, so `data` must stay valid while the context lives, which here ends when
    // this function returns.
    if (heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code !=
        heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    HeifPointer<heif_image_handle> handle(rawHandle);
    // The size after the transforms: what the decoder will hand back.
    const QSize pictureSize(heif_image_handle_get_width(handle.get()),
                            heif_image_handle_get_height(handle.get()));
    // Checked before decoding, so a picture over budget is never decoded.
    if (!fitsPixelBudget(pictureSize, pixelBudget))
        return {};

    HeifPointer<heif_decoding_options> options(heif_decoding_options_alloc());
    if (!options)
        return {};
    options->ignore_transformations = 0;
    // With this set, the bit-depth check below rejects any plane that did not come out at 8 bits.
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, options.get())
            .code != heif_error_Ok)
        return {};
    HeifPointer<heif_image> decoded(rawImage);
    const QSize decodedSize(heif_image_get_width(decoded.get(), heif_channel_interleaved),
                            heif_image_get_height(decoded.get(), heif_channel_interleaved));
    int stride = 0;
    const uint8_t* rgba =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    // The plane is checked again after decoding; the stride must cover 4 bytes for each pixel of a
    // row before the conversion reads it.
    if (!rgba || !fitsPixelBudget(decodedSize, pixelBudget) || stride < decodedSize.width() * 4 ||
        heif_image_get_bits_per_pixel_range(decoded.get(), heif_channel_interleaved) != 8)
        return {};

    QImage image = allocateDecodedPicture(decodedSize, buffers);
    if (image.isNull())
        return {};
    convertRgbaToPremultiplied(rgba, stride, image);
    image.setColorSpace(colourSpaceOf(handle.get()));
    return image;
}

} // namespace quillane
