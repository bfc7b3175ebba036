// Flip, the monochrome and invert displays, and the buffer pool that hot paths write into.
#include "PixelFixtures.h"

#include "platform/pixels/Filters.h"
#include "platform/pixels/Flip.h"
#include "platform/pixels/ImageBufferPool.h"
#include "platform/pixels/ToneEffects.h"

#include <QSet>
#include <QtTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// Luma weights applied straight to premultiplied channels. They total 1, so grey never exceeds
// alpha and the pixel stays validly premultiplied.
Channels monochromeReference(Channels in) {
    const double grey = 0.2126 * in.r + 0.7152 * in.g + 0.0722 * in.b;
    return {grey, grey, grey, in.a};
}

// In premultiplied form, a - c equals a * (1 - c / a). For a = 0.5 and r = 0.125 the result is
// 0.375.
Channels invertReference(Channels in) {
    return {in.a - in.r, in.a - in.g, in.a - in.b, in.a};
}

// True only when each row of mirrored is original read from right to left.
bool isMirrorOf(const QImage& mirrored, const QImage& original) {
    if (mirrored.size() != original.size())
        return false;
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            if (mirrored.pixel(original.width() - 1 - x, y) != original.pixel(x, y))
                return false;
    return true;
}

} // namespace

class TestPixelEdits : public QObject {
    Q_OBJECT

private slots:
    void flipMirrorsEveryRow_data() {
        QTest::addColumn<QSize>("size");
        // When shared is set, a second QImage holds the same data, and flipping must leave that
        // copy unchanged.
        QTest::addColumn<bool>("shared");
        QTest::newRow("odd width") << QSize(7, 3) << false;
        QTest::newRow("even width, shared") << QSize(8, 3) << true;
        QTest::newRow("one pixel") << QSize(1, 1) << false;
        QTest::newRow("wide") << QSize(5000, 1) << false;
        QTest::newRow("tall, shared") << QSize(1, 5000) << true;
        QTest::newRow("several bands") << QSize(1001, 700) << false;
    }
    void flipMirrorsEveryRow() {
        QFETCH(QSize, size);
        QFETCH(bool, shared);
        const QImage original = mixedPicture(size.width(), size.height());
        QImage picture = original.copy();
        const QImage other = shared ? picture : QImage();
        flipHorizontal(picture);
        QVERIFY(isMirrorOf(picture, original));
        if (shared)
            QCOMPARE(other, original);

        QImage target;
        // Flipping into an empty target must give the same pixels as flipping in place.
        flipHorizontalInto(original, target);
        QCOMPARE(target, picture);

        // A second flip must restore the original exactly.
        flipHorizontal(picture);
        QCOMPARE(picture, original);
    }

    void flipLeavesEmptyEmpty() {
        QImage empty;
        flipHorizontal(empty);
        QVERIFY(empty.isNull());
        QImage target = mixedPicture(3, 3);
        flipHorizontalInto(QImage(), target);
        QVERIFY(target.isNull());
    }

    void effectsFollowFormula_data() {
        QTest::addColumn<bool>("monochrome");
        QTest::addColumn<QSize>("size");
        QTest::newRow("monochrome") << true << QSize(37, 9);
        QTest::newRow("monochrome, wide") << true << QSize(5000, 1);
        QTest::newRow("monochrome, several bands") << true << QSize(1024, 640);
        QTest::newRow("invert") << false << QSize(37, 9);
        QTest::newRow("invert, one pixel") << false << QSize(1, 1);
        QTest::newRow("invert, tall") << false << QSize(1, 5000);
        QTest::newRow("invert, several bands") << false << QSize(1024, 640);
    }
    void effectsFollowFormula() {
        QFETCH(bool, monochrome);
        QFETCH(QSize, size);
        const QImage picture = mixedPicture(size.width(), size.height());
        QImage shown;
        if (monochrome)
            monochromeInto(picture, shown);
        else
            invertInto(picture, shown);
        const QString difference = compareWithin(
            shown, mapPixels(picture, monochrome ? monochromeReference : invertReference));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void effectsOfEmptyAreEmpty() {
        QImage target = mixedPicture(3, 3);
        monochromeInto(QImage(), target);
        QVERIFY(target.isNull());
        target = mixedPicture(3, 3);
        invertInto(QImage(), target);
        QVERIFY(target.isNull());
    }

    // Each writer reuses a fitting unshared target and leaves a shared one's pixels alone.
    void writersReuseOnlyUnsharedTargets_data() {
        QTest::addColumn<int>("writer");
        QTest::newRow("monochrome") << 0;
        QTest::newRow("invert") << 1;
        QTest::newRow("flip") << 2;
    }
    // Writers 0, 1 and 2 are monochrome, invert and flip, in that order.
    void writersReuseOnlyUnsharedTargets() {
        QFETCH(int, writer);
        auto write = [writer](const QImage& source, QImage& target) {
            if (writer == 0)
                monochromeInto(source, target);
            else if (writer == 1)
                invertInto(source, target);
            else
                flipHorizontalInto(source, target);
        };
        const QImage picture = mixedPicture(33, 21);
        QImage expected;
        write(picture, expected);

        // A fitting, unshared target must be written in place, keeping its buffer.
        QImage target(picture.size(), QImage::Format_ARGB32_Premultiplied);
        const uchar* const buffer = target.constBits();
        write(picture, target);
        QCOMPARE(target.constBits(), buffer);
        QCOMPARE(target, expected);

        // With keeper sharing target's data, the writer must detach: keeper keeps its pixels and
        // target gets a different buffer.
        const QImage keeper = target;
        const QImage keptPixels = keeper.copy();
        write(picture, target);
        QCOMPARE(keeper, keptPixels);
        QVERIFY(target.constBits() != keeper.constBits());

        // Source and target are the same image here, and the result must still equal the one
        // written into a separate target.
        QImage self = picture.copy();
        write(self, self); // same picture as source and target
        QCOMPARE(self, expected);
    }

    // A slider that moves step after step, with a commit in between, settles on the pool's
    // buffers: every step writes in place, three buffers serve all steps, and the committed
    // picture is never handed out for writing.
    void poolSettlesOnItsBuffers() {
        const QImage loaded = mixedPicture(64, 48);
        // All three pictures start out sharing the loaded pixels. Each step, working and mirror
        // take the new result, so the buffer just written is shared again by the time the next
        // step acquires one.
        QImage committed = loaded, working = loaded, mirror = loaded;
        ImageBufferPool pool;
        auto filter = TFilter::create("Contrast");
        QSet<const uchar*> buffers;
        QImage committedResult;
        for (int step = 0; step < 12; ++step) {
            filter->setValue("Contrast", 0.1f * step);
            filter->setInput(committed);
            // The pool must hand out a detached picture of the requested size, and the filter must
            // write into it without reallocating.
            QImage& target = pool.acquire(committed.size());
            QVERIFY(target.isDetached());
            QCOMPARE(target.size(), committed.size());
            const uchar* const given = target.constBits();
            filter->outputInto(target);
            QCOMPARE(target.constBits(), given);
            working = target;
            mirror = working;
            buffers.insert(given);
            if (step == 5) {
                // From step 5 on, committed holds that step's buffer. committedResult keeps its
                // pixels to show that no later step writes into it.
                committed = working; // the slider loses the focus
                committedResult = committed.copy();
            }
        }
        QCOMPARE(buffers.size(), 3);
        QCOMPARE(committed, committedResult);

        // acquire also honours a requested format, and an empty size gives a null picture.
        QImage& other = pool.acquire(QSize(10, 10), QImage::Format_RGB32);
        QCOMPARE(other.size(), QSize(10, 10));
        QCOMPARE(other.format(), QImage::Format_RGB32);
        QVERIFY(other.isDetached());
        QVERIFY(pool.acquire(QSize()).isNull());
        const QImage kept = working.copy();
        // Clearing the pool must not change the pixels of a picture that still shares one of its
        // buffers.
        pool.clear();
        QCOMPARE(working, kept);
    }
};

QTEST_GUILESS_MAIN(TestPixelEdits)
#include "tst_pixeledits.moc"
