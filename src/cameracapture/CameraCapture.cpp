/*
 * Toggles live camera capture from the Camera button and copies each ready frame into the host's
 * working picture. The button's Tag property carries the on/off state between clicks, so each
 * click flips the component to the other state.
 */
#include "cameracapture/CameraCapture.h"

namespace quillane {

namespace {
const char* const TagProperty = "Tag";
}

CameraCapture::CameraCapture(CameraHost& host, QAbstractButton& CameraBtn,
                             CameraComponent& CameraCmpnt1)
    : m_host(host), m_button(CameraBtn), m_component(CameraCmpnt1) {
    m_button.setProperty(TagProperty, 0);
}

int CameraCapture::tag(const QAbstractButton& button) {
    return button.property(TagProperty).toInt();
}

void CameraCapture::CameraBtnClick() {
    if (tag(m_button) == 0) {
        m_component.setActive(true);
        m_button.setProperty(TagProperty, 1);
    } else {
        m_component.setActive(false);
        m_button.setProperty(TagProperty, 0);
    }
}

void CameraCapture::CameraCmpnt1SampleBufferReady() {
    QImage frame;
    // A frame that cannot be read is skipped, and the working picture keeps the previous one.
    if (m_component.SampleBufferToBitmap(frame))
        m_host.replaceWorkingPicture(frame);
}

} // namespace quillane
