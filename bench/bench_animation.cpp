// Playing a long animation: 500 frames of 1000 x 1000 pixels through the view's player, with
// the resident memory of the program and its decoder helpers summed while it plays. Memory
// must stay flat: the frames are streamed, a few at a time, never all held.
#include "Bench.h"
#include "editing/PictureControl.h"
#include "editing/PictureFileCache.h"
#include "editing/PictureSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

using namespace quillane;
using namespace quillane::bench;

namespace {

// Resident memory in MB of this process and every child of it (the decoder helpers). Shared
// pixel memory is counted in each process that maps it: an upper bound.
double familyResidentMegabytes() {
    double total = residentMegabytes();
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[1] != self.toLatin1())
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                total += line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return total;
}

// An animated WebP of `frames` frames made by img2webp from frames that each differ (a band
// moving over a gradient), `delayMs` a frame, played once. Empty when img2webp is missing.
QString writeLongAnimation(const QString& folder, int frames, QSize size, int delayMs) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("img2webp"));
    if (tool.isEmpty())
        return {};
    QStringList arguments{QStringLiteral("-loop"), QStringLiteral("1"),  QStringLiteral("-lossy"),
                          QStringLiteral("-q"),    QStringLiteral("60"), QStringLiteral("-m"),
                          QStringLiteral("0"),     QStringLiteral("-d"), QString::number(delayMs)};
    QImage frame(size, QImage::Format_RGB32);
    for (int i = 0; i < frames; ++i) {
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb((x + i * 7) & 255, (y + i * 3) & 255, (x + y) & 255);
        }
        QPainter(&frame).fillRect(QRect((i * 13) % size.width(), 0, 80, size.height()), Qt::white);
        const QString path = QStringLiteral("%1/frame%2.png").arg(folder).arg(i, 4, 10, QChar('0'));
        QImageWriter writer(path);
        writer.setQuality(100); // stored, not squeezed: quick to write and read
        if (!writer.write(frame))
            return {};
        arguments << path;
    }
    const QString animation = folder + QStringLiteral("/long.webp");
    arguments << QStringLiteral("-o") << animation;
    QProcess encoder;
    encoder.start(tool, arguments);
    if (!encoder.waitForFinished(600000) || encoder.exitCode() != 0)
        return {};
    for (int i = 0; i < frames; ++i)
        QFile::remove(QStringLiteral("%1/frame%2.png").arg(folder).arg(i, 4, 10, QChar('0')));
    return animation;
}

} // namespace

QUILLANE_BENCH(animation_memory) {
    const QString folder = ctx.scratch() + "/animation";
    QDir().mkpath(folder);
    const int frames = 500;
    const QString animation = writeLongAnimation(folder, frames, QSize(1000, 1000), 20);
    if (animation.isEmpty()) {
        std::printf("skipped: img2webp (package webp) is needed to make the animation\n");
        return;
    }
    PictureLoader loader;
    PictureFileCache files(loader);
    PictureControl view;
    view.setDesignSize(QSize(800, 600));
    view.resize(800, 600);
    view.show();
    PictureSession session(&view);
    AnimationPlayer& player = view.animation();
    double firstMb = 0, peakMb = 0;
    int shown = 0;
    bool finished = false;
    QObject::connect(&player, &AnimationPlayer::frameShown, [&](const QImage&, int) {
        view.repaint(); // drawn as on screen, each frame
        const double mb = familyResidentMegabytes();
        if (++shown == 1)
            firstMb = peakMb = mb;
        peakMb = std::max(peakMb, mb);
    });
    QObject::connect(&player, &AnimationPlayer::finished, [&] { finished = true; });
    QElapsedTimer clock;
    clock.start();
    session.open(files, animation, QSize());
    const QDeadlineTimer deadline(std::chrono::minutes(5));
    while (!finished && player.isPlaying() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const double seconds = clock.elapsed() / 1000.0;
    ctx.value("animation frames shown (of 499 after the first)", shown, "");
    ctx.value("animation play time (500 frames at 20 ms)", seconds, "s");
    ctx.value("resident memory with helpers at the second frame", firstMb, "MB");
    ctx.value("resident memory with helpers, peak while playing", peakMb, "MB");
    const double growth = peakMb - firstMb;
    ctx.value("growth above the first frames", growth, "MB");
    ctx.goal("500 frames of 1000 x 1000 play with memory flat (under 100 MB above the first)",
             finished && shown == frames - 1 && growth < 100,
             QStringLiteral("%1 MB growth, %2 frames shown").arg(growth, 0, 'f', 1).arg(shown));
}
