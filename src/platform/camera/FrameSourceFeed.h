#pragma once

#include "platform/camera/CameraFeed.h"
#include "platform/camera/FrameSource.h"
#include "platform/pixels/ImageBufferPool.h"

#include <QVideoFrame>

namespace quillane {

// A camera feed over a frame source: the system camera in the camera module, a source fed
// by hand in the tests and the benchmark.
class FrameSourceFeed final : public CameraFeed {
public:
    explicit FrameSourceFeed(std::unique_ptr<FrameSource> source);
    ~FrameSourceFeed() override;

    void start() override { m_source->start(); }
    void stop() override;
    bool isActive() const override { return m_source->isActive(); }
    void onFrame(std::function<void()> handler) override { m_handler = std::move(handler); }
    bool latestFrameInto(QImage& bitmap) override;

    FrameSource& source() const { return *m_source; }

private:
    std::unique_ptr<FrameSource> m_source;
    std::function<void()> m_handler;
    QVideoFrame m_latest; // set only while the handler runs
    ImageBufferPool m_buffers;
};

} // namespace quillane
