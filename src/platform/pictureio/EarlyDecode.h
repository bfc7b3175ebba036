#pragma once

#include <QSize>
#include <QString>
#include <memory>

namespace quillane {

class DecoderProcess;

// The picture named when the program starts is sent to a decoder helper before anything else
// is made, so that it is decoded while the windows are made rather than after.
//
// beginEarlyDecode() starts a helper and asks it for the picture of `path` as loadReduced()
// would for `cover`; the first PictureLoader made on the same thread, with the same memory cap,
// takes that helper over, and its first decode of that file takes the answer. Nothing happens
// for a file that is not a picture file one can open.
void beginEarlyDecode(const QString& path, QSize cover);

// The helper started by beginEarlyDecode() when it was started on this thread with this cap;
// none otherwise (a helper nobody can use is ended).
std::unique_ptr<DecoderProcess> takeEarlyDecoder(qint64 memoryCap);

} // namespace quillane
