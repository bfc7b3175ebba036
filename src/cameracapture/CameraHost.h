#pragma once

#include <QImage>

namespace quillane {

// What camera capture needs from the main window: the working picture to replace with each
// frame, pixels and size. Nothing else changes with a frame.
class CameraHost {
public:
    virtual void replaceWorkingPicture(const QImage& frame) = 0;

protected:
    ~CameraHost() = default;
};

} // namespace quillane
