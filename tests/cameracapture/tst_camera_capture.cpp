// The Camera button and the frame handler with a fed frame source and a small host: the
// toggle, frames replacing the picture, late frames, dropped frames.
#include "ImageCompare.h"
#include "cameracapture/CameraCapture.h"
#include "platform/camera/FrameSourceFeed.h"
#include "platform/camera/TestFrameSource.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace quillane;

namespace {

struct FakeHost : CameraHost {
    QImage picture;
    int replacements = 0;
    void replaceWorkingPicture(const QImage& frame) override {
        picture = frame;
        ++replacements;
    }
};

QImage pictureOf(QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// The button, the component fed by hand and the capture logic, wired as the window wires them.
struct Rig {
    FakeHost host;
    QPushButton CameraBtn{QStringLiteral("Camera")};
    CameraComponent CameraCmpnt1;
    TestFrameSource* source;
    CameraCapture capture{host, CameraBtn, CameraCmpnt1};

    Rig() {
        auto fed = std::make_unique<TestFrameSource>();
        source = fed.get();
        CameraCmpnt1.setFeed(std::make_unique<FrameSourceFeed>(std::move(fed)));
        QObject::connect(&CameraBtn, &QPushButton::clicked, [this] { capture.CameraBtnClick(); });
        QObject::connect(&CameraCmpnt1, &CameraComponent::SampleBufferReady,
                         [this] { capture.CameraCmpnt1SampleBufferReady(); });
    }
    void feed(QSize size, QRgb colour,
              QVideoFrameFormat::PixelFormat format = QVideoFrameFormat::Format_NV12) {
        source->feed(encodeVideoFrame(pictureOf(size, colour), format));
    }
};

} // namespace

class CameraCaptureTest : public QObject {
    Q_OBJECT
private slots:
    void buttonAlternatesTheCapture() {
        Rig rig;
        QCOMPARE(CameraCapture::tag(rig.CameraBtn), 0);
        QVERIFY(!rig.CameraCmpnt1.Active());
        for (int click = 1; click <= 4; ++click) {
            QTest::mouseClick(&rig.CameraBtn, Qt::LeftButton);
            const bool on = click % 2 == 1;
            QCOMPARE(CameraCapture::tag(rig.CameraBtn), on ? 1 : 0);
            QCOMPARE(rig.CameraCmpnt1.Active(), on);
            QCOMPARE(rig.CameraBtn.text(), QString("Camera"));
        }
        QCOMPARE(rig.source->startCount(), 2);
        QCOMPARE(rig.source->stopCount(), 2);
    }

    // Each frame replaces the picture, pixels and size; after the switch off the last one stays
    // and late frames change nothing; switched on again, frames replace the picture again.
    void framesReplaceThePictureWhileOn() {
        Rig rig;
        rig.feed({8, 6}, qRgb(200, 0, 0)); // off: ignored
        QCoreApplication::processEvents();
        QCOMPARE(rig.host.replacements, 0);

        rig.CameraBtn.click();
        rig.feed({8, 6}, qRgb(200, 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(rig.host.replacements, 1, 5000);
        QVERIFY(test::maxChannelDifference(rig.host.picture, pictureOf({8, 6}, qRgb(200, 0, 0))) <=
                2);
        rig.feed({16, 4}, qRgb(0, 0, 220), QVideoFrameFormat::Format_YUYV);
        QTRY_COMPARE_WITH_TIMEOUT(rig.host.replacements, 2, 5000);
        QCOMPARE(rig.host.picture.size(), QSize(16, 4));
        QVERIFY(test::maxChannelDifference(rig.host.picture, pictureOf({16, 4}, qRgb(0, 0, 220))) <=
                2);

        rig.feed({6, 6}, qRgb(0, 255, 0)); // on its way when capture stops
        rig.CameraBtn.click();
        rig.feed({6, 6}, qRgb(0, 255, 0)); // a late frame from the device
        QCoreApplication::processEvents();
        QCOMPARE(rig.host.replacements, 2);
        QCOMPARE(rig.host.picture.size(), QSize(16, 4));

        rig.host.picture = pictureOf({3, 3}, qRgb(1, 2, 3)); // a picture opened meanwhile
        rig.CameraBtn.click();
        rig.feed({10, 2}, qRgb(90, 90, 90));
        QTRY_COMPARE_WITH_TIMEOUT(rig.host.replacements, 3, 5000);
        QCOMPARE(rig.host.picture.size(), QSize(10, 2));
    }

    // A camera faster than the window: one frame waits, the others are dropped.
    void framesThatCannotBeShownAreDropped() {
        Rig rig;
        rig.CameraBtn.click();
        for (int i = 0; i < 5; ++i)
            rig.feed({4, 2}, qRgb(i * 50, 0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(rig.host.replacements, 1, 5000);
        QCoreApplication::processEvents();
        QCOMPARE(rig.host.replacements, 1);
        QCOMPARE(rig.source->droppedFrames(), 4);
        QCOMPARE(qRed(rig.host.picture.pixel(0, 0)), 0); // the first one, not a later one
    }

    // A frame that cannot be read and an empty frame leave the picture as it is.
    void unreadableFramesChangeNothing() {
        Rig rig;
        rig.host.picture = pictureOf({3, 3}, qRgb(1, 2, 3));
        rig.CameraBtn.click();
        rig.source->feed(QVideoFrame());
        rig.source->feed(QVideoFrame(QVideoFrameFormat(QSize(), QVideoFrameFormat::Format_NV12)));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(rig.host.replacements, 0);
        QCOMPARE(rig.host.picture.size(), QSize(3, 3));
    }

    // The system camera, and Qt Multimedia with it, comes from the camera module, loaded at the
    // first switch on and not before. Without a camera on this machine nothing is announced,
    // and capture switches off and on again.
    void theSystemCameraIsLoadedAtTheFirstSwitchOn() {
        const auto moduleLoaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("quillane-camera.so");
        };
        FakeHost host;
        QPushButton CameraBtn{QStringLiteral("Camera")};
        CameraComponent CameraCmpnt1;
        CameraCapture capture{host, CameraBtn, CameraCmpnt1};
        QObject::connect(&CameraCmpnt1, &CameraComponent::SampleBufferReady,
                         [&] { capture.CameraCmpnt1SampleBufferReady(); });
        QVERIFY(!moduleLoaded());
        QVERIFY(!CameraCmpnt1.Active());
        for (int click = 1; click <= 4; ++click) {
            capture.CameraBtnClick();
            QVERIFY(moduleLoaded());
            QCOMPARE(CameraCmpnt1.Active(), click % 2 == 1);
            QTest::qWait(50);
        }
        QCOMPARE(host.replacements, 0);
        auto feed = loadSystemCameraFeed(); // a second feed from the module already loaded
        QVERIFY(feed);
        QVERIFY(!feed->isActive());
    }
};

QTEST_MAIN(CameraCaptureTest)
#include "tst_camera_capture.moc"
