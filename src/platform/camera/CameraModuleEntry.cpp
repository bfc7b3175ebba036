// The camera module's one entry point: the system camera's feed, for a program built with
// the same feed interface.
#include "platform/camera/FrameSourceFeed.h"
#include "platform/camera/SystemCameraSource.h"

extern "C" __attribute__((visibility("default"))) quillane::CameraFeed*
quillaneCameraFeed(int version) {
    using namespace quillane;
    if (version != CameraFeed::kVersion)
        return nullptr;
    return new FrameSourceFeed(std::make_unique<SystemCameraSource>());
}
