#include "platform/pictureio/JpegXrCodec.h"
#include "platform/pictureio/PictureEncoding.h"

#include <QColorSpace>
#include <QIODevice>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// libjxr's header defines min, max and other macros that break standard and Qt headers: it
// comes last, and only in this file.
#include <JXRGlue.h>

namespace quillane {

namespace {

// A JPEG XR pixel layout that a QImage can hold as it stands.
struct LayoutMatch {
    const PKPixelFormatGUID* layout;
    QImage::Format format;
    int bytesPerPixel;
    bool hasAlpha;
};

const LayoutMatch kLayouts[] = {
    {&GUID_PKPixelFormat32bppBGRA, QImage::Format_ARGB32, 4, true},
    {&GUID_PKPixelFormat32bppPBGRA, QImage::Format_ARGB32_Premultiplied, 4, true},
    {&GUID_PKPixelFormat32bppRGBA, QImage::Format_RGBA8888, 4, true},
    {&GUID_PKPixelFormat64bppRGBA, QImage::Format_RGBA64, 8, true},
    {&GUID_PKPixelFormat24bppBGR, QImage::Format_BGR888, 3, false},
    {&GUID_PKPixelFormat24bppRGB, QImage::Format_RGB888, 3, false},
    {&GUID_PKPixelFormat32bppBGR, QImage::Format_RGB32, 4, false},
    {&GUID_PKPixelFormat8bppGray, QImage::Format_Grayscale8, 1, false},
    {&GUID_PKPixelFormat16bppGray, QImage::Format_Grayscale16, 2, false},
};

const LayoutMatch* findLayout(const PKPixelFormatGUID& layout) {
    for (const LayoutMatch& match : kLayouts) {
        if (IsEqualGUID(*match.layout, layout))
            return &match;
    }
    return nullptr;
}

// The layout to decode into: the file's own when a QImage holds it, else the first one that
// libjxr converts to, alpha layouts first when the file has alpha.
const LayoutMatch* chooseLayout(const PKPixelFormatGUID& source, bool wantAlpha) {
    if (const LayoutMatch* direct = findLayout(source))
        return direct;
    const LayoutMatch* best = nullptr;
    for (U32 i = 0;; ++i) {
        const PKPixelFormatGUID* target = nullptr;
        if (Failed(PKFormatConverter_EnumConversions(&source, i, &target)) || !target)
            break;
        const LayoutMatch* match = findLayout(*target);
        if (match && (!best || (wantAlpha && match->hasAlpha && !best->hasAlpha)))
            best = match;
    }
    return best;
}

int bitsPerPixel(const PKPixelFormatGUID& layout) {
    PKPixelInfo info{};
    info.pGUIDPixFmt = &layout;
    if (Failed(PixelFormatLookup(&info, LOOKUP_FORWARD)))
        return 0;
    return int(info.cbitUnit);
}

struct DecoderParts {
    WMPStream* stream = nullptr;
    PKImageDecode* decoder = nullptr;
    PKFormatConverter* converter = nullptr;
    ~DecoderParts() {
        if (converter)
            converter->Release(&converter);
        if (decoder)
            decoder->Release(&decoder);
        if (stream)
            CloseWS_Memory(&stream);
    }
};

void freeBuffer(void* buffer) {
    std::free(buffer);
}

// Writing goes through the encoder's stream callbacks into a Qt device; the encoder seeks
// back to fill in its index table.
struct DeviceStream {
    WMPStream stream{};
    QIODevice* device = nullptr;
    bool failed = false;
};

DeviceStream* deviceOf(WMPStream* me) {
    return static_cast<DeviceStream*>(me->state.pvObj);
}

ERR deviceClose(WMPStream** me) {
    if (me && *me) {
        deviceOf(*me)->device = nullptr;
        *me = nullptr;
    }
    return WMP_errSuccess;
}
Bool deviceEos(WMPStream* me) {
    return deviceOf(me)->device->atEnd();
}
ERR deviceResult(WMPStream* me, bool ok) {
    if (!ok)
        deviceOf(me)->failed = true;
    return ok ? WMP_errSuccess : WMP_errFileIO;
}
ERR deviceRead(WMPStream* me, void* data, size_t count) {
    QIODevice* device = deviceOf(me)->device;
    return deviceResult(me, device->read(static_cast<char*>(data), qint64(count)) == qint64(count));
}
ERR deviceWrite(WMPStream* me, const void* data, size_t count) {
    QIODevice* device = deviceOf(me)->device;
    return deviceResult(me, device->write(static_cast<const char*>(data), qint64(count)) ==
                                qint64(count));
}
ERR deviceSetPos(WMPStream* me, size_t position) {
    return deviceResult(me, deviceOf(me)->device->seek(qint64(position)));
}
ERR deviceGetPos(WMPStream* me, size_t* position) {
    *position = size_t(deviceOf(me)->device->pos());
    return WMP_errSuccess;
}

// Quantiser index of the colour planes: on photos a little better than JPEG at quality 90
// (about 46 dB against 45 on a real photo) in fewer bytes. Alpha is stored losslessly.
constexpr U8 kColourQuantiser = 20;
constexpr U8 kLosslessQuantiser = 1;

// The file's ICC colour profile, when it has one Qt understands.
QColorSpace colourSpaceOf(PKImageDecode* decoder) {
    U32 size = 0;
    if (Failed(decoder->GetColorContext(decoder, nullptr, &size)) || size == 0 ||
        size > (U32(4) << 20))
        return {};
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    if (Failed(decoder->GetColorContext(decoder, reinterpret_cast<U8*>(profile.data()), &size)))
        return {};
    return QColorSpace::fromIccProfile(profile.left(qsizetype(size)));
}

} // namespace

QImage decodeJpegXr(const uchar* data, std::size_t size, qint64 pixelBudget) {
    if (!data || size == 0)
        return {};
    DecoderParts parts;
    if (Failed(CreateWS_Memory(&parts.stream, const_cast<uchar*>(data), size)) ||
        Failed(PKImageDecode_Create_WMP(&parts.decoder)) ||
        Failed(parts.decoder->Initialize(parts.decoder, parts.stream)))
        return {};

    I32 width = 0, height = 0;
    PKPixelFormatGUID source{};
    if (Failed(parts.decoder->GetSize(parts.decoder, &width, &height)) ||
        Failed(parts.decoder->GetPixelFormat(parts.decoder, &source)))
        return {};
    if (width <= 0 || height <= 0 || qint64(width) * height > pixelBudget)
        return {};

    const bool fileHasAlpha = parts.decoder->WMP.bHasAlpha;
    const LayoutMatch* target = chooseLayout(source, fileHasAlpha);
    const int sourceBits = bitsPerPixel(source);
    if (!target || sourceBits <= 0)
        return {};
    const bool convert = !IsEqualGUID(*target->layout, source);
    if (convert) {
        if (Failed(PKCodecFactory_CreateFormatConverter(&parts.converter)) ||
            Failed(parts.converter->Initialize(parts.converter, parts.decoder, nullptr,
                                               *target->layout)))
            return {};
    }

    // libjxr converts in place, so each line must hold the wider of the two layouts.
    const qint64 pixelBytes = std::max<qint64>(target->bytesPerPixel, (sourceBits + 7) / 8);
    const qint64 stride = (pixelBytes * width + 3) & ~qint64(3);
    void* buffer = std::calloc(size_t(stride), size_t(height));
    if (!buffer)
        return {};
    QImage decoded(static_cast<uchar*>(buffer), width, height, stride, target->format, freeBuffer,
                   buffer);
    if (decoded.isNull()) {
        std::free(buffer);
        return {};
    }

    // Without this the alpha plane is skipped and every pixel comes back transparent.
    if (fileHasAlpha && target->hasAlpha)
        parts.decoder->WMP.wmiSCP.uAlphaMode = 2;
    const PKRect all{0, 0, width, height};
    const ERR copied =
        convert
            ? parts.converter->Copy(parts.converter, &all, static_cast<U8*>(buffer), U32(stride))
            : parts.decoder->Copy(parts.decoder, &all, static_cast<U8*>(buffer), U32(stride));
    if (Failed(copied))
        return {};

    if (target->format == QImage::Format_RGB32) { // the spare byte is undefined
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(decoded.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] |= 0xff000000u;
        }
    }
    QImage result = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    result.setColorSpace(colourSpaceOf(parts.decoder));
    return result;
}

bool encodeJpegXr(const QImage& image, QIODevice& device) {
    if (image.isNull())
        return false;
    const bool alpha = hasTransparentPixels(image);
    // In memory, QImage's ARGB32 is B, G, R, A and BGR888 is B, G, R.
    const QImage pixels =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    if (pixels.isNull())
        return false;

    // The values are written as they are, with their profile: a reader shows them right.
    const QByteArray profile =
        image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();

    CWMIStrCodecParam settings;
    std::memset(&settings, 0, sizeof settings);
    settings.cfColorFormat = YUV_444;
    settings.bdBitDepth = BD_LONG;
    settings.bfBitstreamFormat = SPATIAL;
    settings.olOverlap = OL_ONE;
    settings.sbSubband = SB_ALL;
    settings.uAlphaMode = alpha ? 2 : 0;
    settings.uiDefaultQPIndex = kColourQuantiser;
    settings.uiDefaultQPIndexAlpha = kLosslessQuantiser;

    DeviceStream output;
    output.device = &device;
    output.stream.state.pvObj = &output;
    output.stream.Close = deviceClose;
    output.stream.EOS = deviceEos;
    output.stream.Read = deviceRead;
    output.stream.Write = deviceWrite;
    output.stream.SetPos = deviceSetPos;
    output.stream.GetPos = deviceGetPos;

    PKImageEncode* encoder = nullptr;
    if (Failed(PKImageEncode_Create_WMP(&encoder)))
        return false;
    bool written =
        !Failed(encoder->Initialize(encoder, &output.stream, &settings, sizeof settings));
    // Initialize gives the alpha plane the colour planes' settings, quantiser included.
    encoder->WMP.wmiSCP_Alpha.uiDefaultQPIndex = kLosslessQuantiser;
    written =
        written &&
        !Failed(encoder->SetPixelFormat(encoder, alpha ? GUID_PKPixelFormat32bppBGRA
                                                       : GUID_PKPixelFormat24bppBGR)) &&
        !Failed(encoder->SetSize(encoder, pixels.width(), pixels.height())) &&
        !Failed(encoder->SetResolution(encoder, 96.f, 96.f)) &&
        (profile.isEmpty() ||
         !Failed(encoder->SetColorContext(encoder, reinterpret_cast<const U8*>(profile.constData()),
                                          U32(profile.size())))) &&
        !Failed(encoder->WritePixels(encoder, U32(pixels.height()),
                                     const_cast<U8*>(pixels.constBits()),
                                     U32(pixels.bytesPerLine())));
    encoder->Release(&encoder);
    return written && !output.failed;
}

} // namespace quillane
