/*
 * Drives one DecoderProcess through a single animation. open() checks the extension, opens the
 * file and gives its descriptor to the helper for the first frame. next() passes -1, so the helper
 * goes on with the file it already holds. Any decode outcome other than Decoded becomes a
 * FacilityError carrying the load error message.
 */
#include "platform/pictureio/AnimationStream.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureLoader.h"

#include <unistd.h>

namespace quillane {

AnimationStream::AnimationStream(qint64 pixelBudget)
    : m_pixelBudget(pixelBudget),
      m_decoder(std::make_unique<DecoderProcess>(PictureLoader::decoderProgram(),
                                                 PictureLoader::memoryCapForBudget(pixelBudget))) {}

AnimationStream::~AnimationStream() = default;

AnimationStream::Frame AnimationStream::open(const QString& path) {
    m_path = path;
    m_extension = pictureFileExtension(path);
    const int fd = isReadableExtension(m_extension) ? PictureLoader::openRegularFile(path) : -1;
    if (fd < 0)
        throw FacilityError(loadErrorMessage(path));
    try {
        Frame frame = decode(fd);
        // The descriptor is closed here both on success and when decoding throws; later frames
        // pass no descriptor from this side.
        close(fd);
        return frame;
    } catch (...) {
        close(fd);
        throw;
    }
}

AnimationStream::Frame AnimationStream::next() {
    // next() before a successful open() has no path to decode from, so it fails.
    if (m_path.isEmpty())
        throw FacilityError(loadErrorMessage(m_path));
    return decode(-1);
}

AnimationStream::Frame AnimationStream::decode(int fd) {
    Frame frame;
    if (m_decoder->decodeFrame(fd, m_extension, m_pixelBudget, m_timeLimit, frame) !=
        DecoderProcess::Outcome::Decoded)
        throw FacilityError(loadErrorMessage(m_path));
    return frame;
}

void AnimationStream::abandon() {
    m_decoder->abandon();
}

qint64 AnimationStream::helperProcessId() const {
    return m_decoder->processId();
}

} // namespace quillane
