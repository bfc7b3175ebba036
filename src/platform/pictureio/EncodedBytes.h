#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>

class QIODevice;
class QFile;

namespace quillane {

// The whole content of a picture device as one block of bytes, for codecs that decode from
// memory: a file is mapped (no copy), anything else is read. Empty when the device is.
class EncodedBytes {
public:
    explicit EncodedBytes(QIODevice& device);
    ~EncodedBytes();
    EncodedBytes(const EncodedBytes&) = delete;
    EncodedBytes& operator=(const EncodedBytes&) = delete;

    const uchar* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    QFile* m_file = nullptr;
    uchar* m_mapped = nullptr;
    QByteArray m_read;
    const uchar* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace quillane
