/*
 * Closes a received stream's memory file and takes its size back off the shared outstanding count,
 * and reads a stream back whole.
 */
#include "platform/link/LinkTypes.h"

#include <unistd.h>

namespace quillane {

PayloadFile::~PayloadFile() {
    if (m_fd >= 0)
        close(m_fd);
    if (m_outstanding)
        *m_outstanding -= m_size;
}

QByteArray RemoteResource::readAll() const {
    if (!payload || payload->size() <= 0)
        return {};
    QByteArray bytes(qsizetype(payload->size()), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pread(payload->fd(), bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        // End of file or a read error before the full size is read gives an empty result, never a
        // partial stream.
        if (n <= 0)
            return {};
        done += n;
    }
    return bytes;
}

} // namespace quillane
