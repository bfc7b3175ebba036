#pragma once

#include <QByteArrayView>
#include <QString>
#include <span>

class QIODevice;
class QImage;

namespace quillane {

class PixelBufferProvider;
struct PictureMetadata;

// Pictures larger than this many pixels are refused: enough for any camera photo, small
// enough that a hostile header cannot make us allocate gigabytes.
inline constexpr qint64 kDefaultPixelBudget = 256'000'000;
// Pictures that peers send are untrusted twice over: a smaller budget (64 MP, still above any
// ordinary photo).
inline constexpr qint64 kNetworkPixelBudget = 64'000'000;

// The extension of the readable format whose signature `head` (the first bytes of the data)
// starts with; empty when it is none of them.
QString pictureExtensionFromContent(QByteArrayView head);

// One picture file format, chosen by the file's extension. The dialogs' filters, the
// extension checks and the codec dispatch all read this table, so a format is added in one
// place.
struct PictureFormat {
    using Decoder = QImage (*)(QIODevice& device, const PictureFormat& format, qint64 pixelBudget,
                               PixelBufferProvider* buffers);
    using Encoder = bool (*)(const QImage& image, QIODevice& device);
    // An encoder that takes the quality the user chose (SaveQuality.h), and the metadata
    // where the format keeps it through its encoder.
    using QualityEncoder = bool (*)(const QImage& image, QIODevice& device, int quality,
                                    const PictureMetadata& metadata);
    // How a saved file gets the metadata of the picture's file.
    enum class Metadata {
        None,     // the format carries none (or none we can write)
        Written,  // written into the encoded file afterwards (MetadataWriting.h)
        ByEncoder // passed to encodeAtQuality
    };

    const char* extension;   // lower case, without the dot
    const char* dialogLabel; // the entry in the open and save dialogs; nullptr: not offered
    const char* qtFormat;    // the Qt image plugin that reads it; nullptr: a codec of our own
    Decoder decode;          // nullptr: cannot be read
    Encoder encode;          // nullptr: written with encodeAtQuality, or not at all
    QualityEncoder encodeAtQuality = nullptr;
    Metadata metadata = Metadata::None;
};

// Every format, in the order of the dialogs' entries.
std::span<const PictureFormat> pictureFormats();

// The format of a (lower-case) extension, or nullptr.
const PictureFormat* findPictureFormat(const QString& extension);

// The extension of a file name or path, without the dot, ASCII letters lower-cased: the text
// after the last dot of the last path segment; empty when that segment has no dot.
QString pictureFileExtension(const QString& path);

// Extensions (any case, no dot) the program reads and writes.
bool isReadableExtension(const QString& extension);
bool isWritableExtension(const QString& extension);

enum class PictureDialog { Open, Save };

// The filter of a file dialog: one "label<bar>*.ext;" entry per format the dialog offers (the
// open dialog those it reads, the save dialog those it writes), the designed formats first
// and then "All Files<bar>" with their patterns, as the dialogs always had them; after those,
// the entries of the formats added since and "All Pictures<bar>" with every pattern. The
// open dialog's bar is "|", the save dialog's " | ".
QString pictureDialogFilter(PictureDialog dialog);
// The entry (counted from 1) of the format of `extension` (lower case) in the filter; 0
// when the dialog does not offer it.
int pictureDialogEntryOf(const QString& extension, PictureDialog dialog);
// The last entry, which lists every format the dialog offers.
int pictureDialogEveryPictureEntry(PictureDialog dialog);

QString loadErrorMessage(const QString& path);
QString saveErrorMessage(const QString& path);

} // namespace quillane
