// The program's side of the camera module: finds and loads quillane-camera.so at the first
// capture and asks it for the system camera's feed.
#include "platform/camera/CameraFeed.h"
#include "platform/core/ProgramModule.h"

#ifndef QUILLANE_CAMERA_BUILD_PATH
#define QUILLANE_CAMERA_BUILD_PATH "quillane-camera.so"
#endif
#ifndef QUILLANE_CAMERA_INSTALL_DIR
#define QUILLANE_CAMERA_INSTALL_DIR "lib/quillane"
#endif

namespace quillane {

std::unique_ptr<CameraFeed> loadSystemCameraFeed() {
    constexpr auto name = "quillane-camera.so";
    using Entry = CameraFeed* (*)(int version);
    // Captures start on the user-interface thread only; the module is looked up once.
    static Entry entry = nullptr;
    if (!entry) {
        for (const QString& candidate : programModuleCandidates(name, QUILLANE_CAMERA_INSTALL_DIR,
                                                                QUILLANE_CAMERA_BUILD_PATH)) {
            entry = reinterpret_cast<Entry>(programModuleEntry(candidate, "quillaneCameraFeed"));
            if (entry)
                break;
        }
    }
    std::unique_ptr<CameraFeed> feed(entry ? entry(CameraFeed::kVersion) : nullptr);
    if (!feed)
        qWarning("quillane: no usable camera module %s found", name);
    return feed;
}

} // namespace quillane
