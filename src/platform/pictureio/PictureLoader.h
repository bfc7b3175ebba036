#pragma once

#include "platform/pictureio/PictureDecoding.h" // decodePictureFile: in-process decoding
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureMetadata.h"

#include <QImage>
#include <QString>
#include <chrono>
#include <memory>

namespace quillane {

class DecoderProcess;

// The bitmap facility's file reading: picks the decoder by the file name's extension, applies
// the EXIF orientation, refuses pictures over the pixel budget. Every picture comes back as
// premultiplied ARGB32. Failures throw FacilityError("Loading bitmap failed (<path>).").
//
// Decoding runs in a helper process (quillane-decoder) limited in memory and time, so that a
// damaged or hostile file that crashes a decoder, hangs it or makes it allocate gigabytes
// gives the load error and the program goes on. One helper waits ahead of need; the pixels
// come back through shared memory. The helper is found through the environment variable
// QUILLANE_DECODER, else next to the running program, else in the build tree.
// Use from one thread, one that lives as long as the loader: the helper is tied to the thread
// that started it and ends with it (it is then replaced at the next load).
class PictureLoader {
public:
    explicit PictureLoader(qint64 pixelBudget = kDefaultPixelBudget);
    ~PictureLoader(); // ends the helper
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // `metadata`, when given, gets the file's metadata as the helper read it.
    QImage load(const QString& path, PictureMetadata* metadata = nullptr);
    // Decodes an open regular file (or memory file) from its start with the decoder of
    // `extension`; `name` goes into the load error.
    QImage load(int fd, const QString& extension, const QString& name,
                PictureMetadata* metadata = nullptr);

    // A first look at the picture of `path`: a JPEG, a large PNG or a camera RAW comes back
    // reduced (decodePictureReduced) to a size that still fills `cover` when fitted into it;
    // any other picture whole. `fullSize` is the whole picture's size. Fails as load() does.
    QImage loadReduced(const QString& path, QSize cover, QSize& fullSize,
                       PictureMetadata* metadata = nullptr);

    // The picture `page` (counted from 0) of a file of several pages (a TIFF's); its
    // metadata says which page it is and how many there are. Fails as load() does, also for
    // a page the file does not have.
    QImage loadPage(const QString& path, int page, PictureMetadata* metadata = nullptr);

    // From any thread: the load under way, and every later one, fails at once.
    void abandon();

    qint64 pixelBudget() const { return m_pixelBudget; }

    // The longest one decode may take; the helper is then killed (default 20 s).
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }

    // The helper's address-space limit in bytes, derived from the pixel budget.
    qint64 memoryCap() const { return m_memoryCap; }

    struct Statistics {
        int decodes = 0;        // pictures decoded by the helper
        int failures = 0;       // loads that gave the load error
        int helperCrashes = 0;  // helpers that died while decoding
        int helperTimeouts = 0; // helpers killed at the time limit
        int helpersStarted = 0;
    };
    Statistics statistics() const;
    // The waiting helper's process id, 0 when there is none (for tests).
    qint64 helperProcessId() const;

    static QString decoderProgram();
    // The regular file at `path` opened for reading (close-on-exec), or -1.
    static int openRegularFile(const QString& path);
    static qint64 memoryCapForBudget(qint64 pixelBudget);

private:
    QImage decode(int fd, const QString& extension, const QString& name, QSize cover,
                  QSize* fullSize, PictureMetadata* metadata, int page = 0);
    QImage loadFile(const QString& path, QSize cover, QSize* fullSize, PictureMetadata* metadata,
                    int page);

    qint64 m_pixelBudget;
    qint64 m_memoryCap;
    std::chrono::milliseconds m_timeLimit{20000};
    std::unique_ptr<DecoderProcess> m_decoder;
    Statistics m_statistics;
};

} // namespace quillane
