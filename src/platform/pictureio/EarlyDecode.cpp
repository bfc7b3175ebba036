/*
 * Holds at most one decoder helper, started for the picture named at start-up, in a function-local
 * static guarded by a mutex. beginEarlyDecode opens the file, sends the request ahead and only
 * then stores the helper with its thread and cap; takeEarlyDecoder hands it over once, leaving the
 * slot empty.
 */
#include "platform/pictureio/EarlyDecode.h"
#include "platform/pictureio/DecoderProcess.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureLoader.h"

#include <mutex>
#include <thread>
#include <unistd.h>

namespace quillane {

namespace {

struct EarlyHelper {
    std::mutex mutex;
    std::unique_ptr<DecoderProcess> decoder;
    std::thread::id thread;
    qint64 memoryCap = 0;
};

EarlyHelper& early() {
    static EarlyHelper helper;
    return helper;
}

} // namespace

void beginEarlyDecode(const QString& path, QSize cover) {
    const QString extension = pictureFileExtension(path);
    if (!isReadableExtension(extension))
        return;
    const int fd = PictureLoader::openRegularFile(path);
    if (fd < 0)
        return;
    const qint64 cap = PictureLoader::memoryCapForBudget(kDefaultPixelBudget);
    auto decoder = std::make_unique<DecoderProcess>(PictureLoader::decoderProgram(), cap, true);
    const bool sent = decoder->sendAhead(fd, extension, kDefaultPixelBudget, cover);
    // The local descriptor is closed whether or not the send worked; when it failed, the helper is
    // destroyed as `decoder` goes out of scope.
    close(fd);
    if (!sent)
        return;
    EarlyHelper& helper = early();
    const std::lock_guard lock(helper.mutex);
    // A helper stored by an earlier call is destroyed by this move assignment.
    helper.decoder = std::move(decoder);
    helper.thread = std::this_thread::get_id();
    helper.memoryCap = cap;
}

std::unique_ptr<DecoderProcess> takeEarlyDecoder(qint64 memoryCap) {
    EarlyHelper& helper = early();
    const std::lock_guard lock(helper.mutex);
    // The helper ends with the thread that started it: no other thread may keep it.
    if (!helper.decoder || helper.thread != std::this_thread::get_id() ||
        helper.memoryCap != memoryCap)
        return nullptr;
    // The moved-from pointer is null, so any later call returns nullptr.
    return std::move(helper.decoder);
}

} // namespace quillane
