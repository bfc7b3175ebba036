#pragma once

#include "cameracapture/CameraComponent.h"
#include "cameracapture/CameraHost.h"

#include <QAbstractButton>

namespace quillane {

// Live capture into the working picture: the Camera button's handler and the frame handler.
// The button's "Tag" property holds the capture state, 0 off and 1 on; its caption stays.
class CameraCapture {
public:
    CameraCapture(CameraHost& host, QAbstractButton& CameraBtn, CameraComponent& CameraCmpnt1);

    void CameraBtnClick();
    void CameraCmpnt1SampleBufferReady();

    static int tag(const QAbstractButton& button);

private:
    CameraHost& m_host;
    QAbstractButton& m_button;
    CameraComponent& m_component;
};

} // namespace quillane
