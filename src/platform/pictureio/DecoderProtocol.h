#pragma once

#include <QtGlobal>
#include <cstddef>

// The messages between the program and its decoder helper. They travel over a Unix
// SOCK_SEQPACKET socket pair, one message per datagram, and carry file descriptors: the
// request carries the open picture file, the reply the shared memory holding the pixels.
namespace quillane::decoderprotocol {

// The helper finds its end of the socket pair at this descriptor.
inline constexpr int kHelperSocket = 3;

inline constexpr quint32 kRequestMagic = 0x51445251; // "QRDQ"
inline constexpr quint32 kReplyMagic = 0x51445250;   // "PRDQ"

struct Request {
    quint32 magic = kRequestMagic;
    quint32 reserved = 0;
    qint64 pixelBudget = 0;
    char extension[8] = {}; // lower case, NUL-padded
    // When not empty: a picture that can be decoded reduced cheaply (JPEG) comes back at the
    // smallest such size that still covers this box, its full size said in the reply.
    qint32 coverWidth = 0;
    qint32 coverHeight = 0;
    // Which picture of a file of several (a TIFF's pages), counted from 0.
    qint32 page = 0;
    qint32 mode = 0; // RequestMode
};

enum RequestMode : qint32 {
    DecodeOne = 0,  // the picture (page) of the file sent with the request
    OpenFrames = 1, // the first frame of the animation sent with the request; the helper keeps
                    // its reader open for the following NextFrame requests
    NextFrame = 2,  // the animation's next frame (after its last: the first again); no file
};

enum Status : qint32 { Decoded = 0, NotAPicture = 1 };

// The largest colour profile that travels with a picture; a larger one is left behind (the
// picture is then untagged). Real profiles, lookup tables included, stay far below it.
inline constexpr qint64 kMaxProfileBytes = 4 << 20;

// With Decoded, the message carries a sealed memfd of at least bytesPerLine * height +
// profileBytes + exifBytes + xmpBytes + fieldsBytes bytes: premultiplied ARGB32 lines, then
// the picture's ICC colour profile, its EXIF block, its XMP packet and the panel's fields
// (PictureMetadata.h), each absent when its size is 0.
struct Reply {
    quint32 magic = kReplyMagic;
    qint32 status = NotAPicture;
    qint32 width = 0;
    qint32 height = 0;
    qint64 bytesPerLine = 0;
    qint64 profileBytes = 0;
    qint32 fullWidth = 0; // the picture's size at full resolution (upright)
    qint32 fullHeight = 0;
    qint64 exifBytes = 0;
    qint64 xmpBytes = 0;
    qint64 fieldsBytes = 0;
    qint32 page = 0;       // the picture's page, counted from 0
    qint32 pageCount = 1;  // the pages of the file (a multi-page TIFF's), at least 1
    qint32 frameCount = 1; // the frames of an animation; 1 for a still picture
    // With frames: the frame's index, how long it stays (in ms, as the file says), and how
    // often the animation plays (0: for ever).
    qint32 frameIndex = 0;
    qint32 frameDelay = 0;
    qint32 plays = 0;
};

// Sends one message with an optional descriptor (-1 for none). False when the peer is gone.
bool sendMessage(int socket, const void* data, std::size_t size, int fd = -1);

// Receives one message of exactly `size` bytes and at most one descriptor (-1 when none
// came; the caller owns it). 1: received; 0: the peer closed its end; -1: broken message.
int receiveMessage(int socket, void* data, std::size_t size, int* fd);

} // namespace quillane::decoderprotocol
