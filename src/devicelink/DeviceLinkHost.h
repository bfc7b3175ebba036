#pragma once

#include "platform/link/PeerList.h"

#include <QImage>

namespace quillane {

// What the device link needs from the main window.
class DeviceLinkHost {
public:
    // A copy of the working picture (null when none is shown).
    virtual QImage workingPicture() const = 0;
    // Puts a received picture into the working picture only: caption, path, the other copies,
    // thumbnails, tables, sliders and effects stay as they are.
    virtual void showReceivedPicture(const QImage& picture) = 0;
    virtual void setSendEnabled(bool enabled) = 0;
    // The peers found, with the one chosen (the options window's CMBUSERS shows them).
    virtual PeerList& peerList() = 0;

protected:
    ~DeviceLinkHost() = default;
};

} // namespace quillane
