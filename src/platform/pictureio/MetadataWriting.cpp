/*
 * Rewrites an encoded file's bytes with new metadata through exiv2: the bytes are opened in
 * memory, their existing metadata is read, the EXIF and XMP are replaced where given, exiv2 writes
 * them back, and the result is read out of exiv2's memory io.
 */
#include "platform/pictureio/MetadataWriting.h"

#include <limits>
#include <string>

// exiv2 0.27 still declares std::auto_ptr, which current compilers deprecate.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace quillane {

bool addMetadata(QByteArray& encoded, const PictureMetadata& metadata) {
    if (metadata.exif.isEmpty() && metadata.xmp.isEmpty())
        return true;
    // exiv2 takes a long size, so larger files, an empty file and blocks over their bounds are
    // refused before opening.
    if (encoded.isEmpty() || encoded.size() > std::numeric_limits<long>::max() ||
        metadata.exif.size() > kMaxExifBytes || metadata.xmp.size() > kMaxXmpBytes)
        return false;
    try {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        const auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(encoded.constData()), long(encoded.size()));
        if (!image.get())
            return false;
        image->readMetadata(); // so that the colour profile is written back
        if (!metadata.exif.isEmpty()) {
            Exiv2::ExifData exif;
            Exiv2::ExifParser::decode(
                exif, reinterpret_cast<const Exiv2::byte*>(metadata.exif.constData()),
                uint32_t(metadata.exif.size()));
            image->setExifData(exif);
        }
        if (!metadata.xmp.isEmpty()) {
            image->setXmpPacket(
                std::string(metadata.xmp.constData(), std::size_t(metadata.xmp.size())));
            image->writeXmpFromPacket(true);
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        // After writeMetadata the io holds the rewritten file; it is reopened to read it from the
        // start.
        if (io.open() != 0)
            return false;
        const long size = long(io.size());
        Exiv2::DataBuf written = io.read(size);
        io.close();
        // `encoded` is replaced only at the end, so a short read, an empty result or any exception
        // leaves it as it was.
        if (written.size_ != size || size <= 0)
            return false;
        encoded = QByteArray(reinterpret_cast<const char*>(written.pData_), qsizetype(size));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quillane
