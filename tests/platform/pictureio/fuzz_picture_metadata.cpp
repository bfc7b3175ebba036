// A libFuzzer target for the metadata reading of the decoder helper: the bytes go to exiv2 as
// a file's do once its pixels have decoded, and what comes out must keep its bounds and
// travel through the fields' encoding unchanged.
#include "platform/pictureio/MetadataReading.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const quillane::PictureMetadata metadata =
        quillane::readPictureMetadata(data, qsizetype(size));
    if (metadata.exif.size() > quillane::kMaxExifBytes ||
        metadata.xmp.size() > quillane::kMaxXmpBytes)
        std::abort();
    const QByteArray fields = quillane::encodeMetadataFields(metadata.fields);
    if (fields.size() > quillane::kMaxFieldBytes ||
        quillane::decodeMetadataFields(fields) != metadata.fields)
        std::abort();
    return 0;
}
