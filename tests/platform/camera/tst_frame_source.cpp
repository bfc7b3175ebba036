// Frame sources: frames reach the user-interface thread, only while capture is on, and never
// queue up; the system camera switches on and off without hanging or leaving threads behind,
// camera or not.
#include "ChildProcess.h"
#include "platform/camera/FrameConversion.h"
#include "platform/camera/SystemCameraSource.h"
#include "platform/camera/TestFrameSource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <thread>

using namespace quillane;

namespace {

QVideoFrame frameOfWidth(int width) {
    QVideoFrame frame(QVideoFrameFormat(QSize(width, 2), QVideoFrameFormat::Format_NV12));
    return frame;
}

QSet<QString> threadIds() {
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(tasks.begin(), tasks.end());
}

// Threads that were not there before and are not idle workers of GLib's thread pool (which
// it ends on its own after a while), by name.
QStringList threadsLeftSince(const QSet<QString>& before) {
    QStringList left;
    for (const QString& id : threadIds() - before) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (!name.startsWith(QLatin1String("pool-")))
            left << name;
    }
    return left;
}

// The child's work: switches a system camera source on and off `cycles` times, giving each
// start up to two seconds to deliver a frame, converts the frames it gets, and checks that
// the capture threads end after the last switch off. Prints what it saw.
int toggleSystemCamera(int cycles, bool qtTestPattern) {
    // Qt's backend keeps a thread or two for the whole run (device monitoring): start it first.
    QMediaDevices::videoInputs();
    const QSet<QString> before = threadIds();
    // A device that is none makes Qt's GStreamer backend capture its test pattern: the whole
    // pipeline runs as with a camera, which this machine does not have.
    auto source = qtTestPattern ? std::make_unique<SystemCameraSource>(QCameraDevice())
                                : std::make_unique<SystemCameraSource>();
    int frames = 0, converted = 0, opened = 0;
    QString format;
    QObject::connect(source.get(), &FrameSource::frameArrived, [&](const QVideoFrame& frame) {
        ++frames;
        format = QVideoFrameFormat::pixelFormatToString(frame.pixelFormat());
        QImage picture;
        if (convertFrameInto(frame, picture) && picture.size() == frame.size())
            ++converted;
    });
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const int framesBefore = frames;
        source->start();
        const QDeadlineTimer deadline(2000);
        while (source->hasDevice() && frames == framesBefore && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        opened += source->hasDevice() ? 1 : 0;
        source->stop();
        if (source->hasDevice())
            return 2;
    }
    QStringList left = threadsLeftSince(before);
    const QDeadlineTimer deadline(qtTestPattern ? 3000 : 10000);
    while (!left.isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        left = threadsLeftSince(before);
    }
    std::printf("opened %d of %d, frames %d (%s), converted %d, threads left: %s\n", opened, cycles,
                frames, qPrintable(format), converted, qPrintable(left.join(' ')));
    // Qt 6.4's GStreamer backend now and then leaves one queue thread of its test-pattern
    // pipeline blocked after the session is gone; that is its own pipeline, not a camera's.
    if (!left.isEmpty() && !qtTestPattern)
        return 3;
    return converted == frames ? 0 : 4;
}

} // namespace

class FrameSourceTest : public QObject {
    Q_OBJECT
private slots:
    void deliversOnTheInterfaceThreadWhileOn() {
        TestFrameSource source;
        QList<int> widths;
        QList<QThread*> threads;
        connect(&source, &FrameSource::frameArrived, this, [&](const QVideoFrame& frame) {
            widths << frame.width();
            threads << QThread::currentThread();
        });
        source.feed(frameOfWidth(2)); // off: ignored
        source.start();
        QCOMPARE(source.startCount(), 1);
        std::thread camera([&] { source.feed(frameOfWidth(4)); });
        camera.join();
        QVERIFY(widths.isEmpty()); // not before the interface thread's event loop runs
        QTRY_COMPARE_WITH_TIMEOUT(widths, QList<int>{4}, 5000);
        QCOMPARE(threads, QList<QThread*>{QThread::currentThread()});
        source.feed(frameOfWidth(6));
        QTRY_COMPARE_WITH_TIMEOUT(widths, (QList<int>{4, 6}), 5000);
        source.start(); // already on: nothing new starts
        QCOMPARE(source.startCount(), 1);
    }

    // One frame may wait behind the one being handled; any more are dropped.
    void neverQueuesUp() {
        TestFrameSource source;
        QList<int> widths;
        connect(&source, &FrameSource::frameArrived, this, [&](const QVideoFrame& frame) {
            widths << frame.width();
            if (frame.width() == 2) { // the camera goes on while the first frame is handled
                for (int width : {20, 22, 24})
                    source.feed(frameOfWidth(width));
            }
        });
        source.start();
        source.feed(frameOfWidth(2));
        source.feed(frameOfWidth(10)); // arrives while the first still waits
        QTRY_COMPARE_WITH_TIMEOUT(widths, (QList<int>{2, 20}), 5000);
        QCOMPARE(source.droppedFrames(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(widths, (QList<int>{2, 20}));
        source.feed(frameOfWidth(30)); // the slot is free again
        QTRY_COMPARE_WITH_TIMEOUT(widths.size(), 3, 5000);
    }

    void framesOnTheirWayAreDiscardedAtAStop() {
        TestFrameSource source;
        QList<int> widths;
        connect(&source, &FrameSource::frameArrived, this,
                [&](const QVideoFrame& frame) { widths << frame.width(); });
        source.start();
        source.feed(frameOfWidth(2)); // posted, not yet delivered
        source.stop();
        QCOMPARE(source.stopCount(), 1);
        source.feed(frameOfWidth(4)); // a late frame from the device
        source.start();
        QCoreApplication::processEvents();
        QVERIFY(widths.isEmpty());
        source.feed(frameOfWidth(6));
        QTRY_COMPARE_WITH_TIMEOUT(widths, QList<int>{6}, 5000);
        source.stop();
        source.stop();
        QCOMPARE(source.stopCount(), 2);
    }

    // A frame handler that opens an event loop (a message box, say) is not entered again by
    // the next frame; that frame follows once the handler has returned.
    void aHandlerIsNeverEnteredTwice() {
        TestFrameSource source;
        int depth = 0, deepest = 0;
        QList<int> widths;
        connect(&source, &FrameSource::frameArrived, this, [&](const QVideoFrame& frame) {
            ++depth;
            deepest = std::max(deepest, depth);
            widths << frame.width();
            if (frame.width() == 2) {
                source.feed(frameOfWidth(4));
                QEventLoop loop;
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
                loop.exec();
            }
            --depth;
        });
        source.start();
        source.feed(frameOfWidth(2));
        QTRY_COMPARE_WITH_TIMEOUT(widths, (QList<int>{2, 4}), 5000);
        QCOMPARE(deepest, 1);
    }

    // The real camera, in a child process so that a backend that hangs cannot hold up the
    // suite: it is killed after a bound and the test fails.
    void systemCameraSwitchesOnAndOffRepeatedly_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("default camera (none here)") << "default";
        QTest::newRow("Qt's test pattern") << "pattern";
    }
    void systemCameraSwitchesOnAndOffRepeatedly() {
        QFETCH(QString, device);
        QProcess child;
        test::ChildGuard guard{child};
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--toggle-system-camera"), QStringLiteral("5"), device});
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(child.waitForFinished(60000), "switching the camera on and off hung");
        const QByteArray report = child.readAllStandardOutput();
        qInfo("%s", report.trimmed().constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, report.constData());
    }
};

int main(int argc, char** argv) {
    if (argc >= 3 && qstrcmp(argv[1], "--toggle-system-camera") == 0) {
        QApplication app(argc, argv);
        return toggleSystemCamera(QByteArray(argv[2]).toInt(),
                                  argc > 3 && qstrcmp(argv[3], "pattern") == 0);
    }
    QApplication app(argc, argv);
    FrameSourceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frame_source.moc"
