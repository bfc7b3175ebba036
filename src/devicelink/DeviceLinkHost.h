#pragma once

#include "editing/MainState.h"

#include <QImage>

class QComboBox;

namespace quillane {

// What the device link needs from the main window.
class DeviceLinkHost {
public:
    virtual MainState& state() = 0;
    // A copy of the working picture (null when none is shown).
    virtual QImage workingPicture() const = 0;
    // Puts a received picture into the working picture only: caption, path, the other copies,
    // thumbnails, tables, sliders and effects stay as they are.
    virtual void showReceivedPicture(const QImage& picture) = 0;
    virtual void setSendEnabled(bool enabled) = 0;
    // The peer list (the options window's CMBUSERS); each entry's data is its ProfileInfo.
    virtual QComboBox* peerList() = 0;

protected:
    ~DeviceLinkHost() = default;
};

} // namespace quillane
