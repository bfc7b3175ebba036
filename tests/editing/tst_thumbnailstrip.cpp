// A strip that only grows keeps the small copies of its longest unused items in a file: each
// item still gives back its own pixels, exactly, whichever way it went; the items in memory
// stay bounded; and a picture in a file cannot be told from one never written.
#include "editing/ThumbnailStrip.h"
#include "platform/pixels/SpilledImages.h"

#include <QColorSpace>
#include <QTest>

using namespace quillane;

namespace {

// A picture that says which one it is in every pixel.
QImage numbered(int n, QSize size = QSize(120, 90)) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(n % 256, (n / 256) % 256, (n * 7) % 256, 255));
    image.setPixel(0, 0, qRgba(1, 2, 3, 255));
    return image;
}

} // namespace

class ThumbnailStripTest : public QObject {
    Q_OBJECT
private slots:
    void spilledPicturesComeBackExactly_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("premultiplied, tagged")
            << int(QImage::Format_ARGB32_Premultiplied) << QSize(160, 120);
        QTest::newRow("RGB32, odd width") << int(QImage::Format_RGB32) << QSize(37, 11);
        QTest::newRow("8-bit grey, unaligned rows")
            << int(QImage::Format_Grayscale8) << QSize(5, 3);
    }
    void spilledPicturesComeBackExactly() {
        QFETCH(int, format);
        QFETCH(QSize, size);
        SpilledImages spill;
        QImage picture = numbered(77, size).convertToFormat(QImage::Format(format));
        picture.setColorSpace(QColorSpace::DisplayP3);
        // A view into a wider picture: its rows are further apart than a new picture's.
        QImage wide(size.width() + 9, size.height(), picture.format());
        wide.fill(0);
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(wide.scanLine(y), picture.constScanLine(y),
                        std::size_t(picture.bytesPerLine()));
        const QImage view(wide.constBits(), size.width(), size.height(), wide.bytesPerLine(),
                          picture.format());
        const SpilledImages::Slot first = spill.put(picture);
        const SpilledImages::Slot second = spill.put(view);
        QVERIFY(first.isValid() && second.isValid());
        QCOMPARE(spill.get(first), picture);
        QCOMPARE(spill.get(first).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        QCOMPARE(spill.get(second), view.copy());
        QVERIFY(spill.get({}).isNull());
    }

    void aLongStripKeepsFewItemsInMemory() {
        ThumbnailStrip strip;
        const int items = ThumbnailStrip::kItemsInMemory * 3;
        for (int n = 0; n < items; ++n)
            strip.insertItem(n, new ThumbnailItem(QStringLiteral("/p/%1.png").arg(n), numbered(n),
                                                  QStringLiteral("%1.png").arg(n)));
        QCOMPARE(strip.itemsInMemory(), ThumbnailStrip::kItemsInMemory);
        // Every item, the first ones long written out, gives its own picture back; reading
        // them all keeps the bound.
        for (int n : {0, 1, items / 2, items - 1, 0}) {
            const QImage shown = strip.item(n)->Bitmap();
            QCOMPARE(shown.pixel(5, 5), numbered(n).pixel(5, 5));
            QCOMPARE(shown.pixel(0, 0), qRgba(1, 2, 3, 255));
        }
        for (int n = 0; n < items; ++n)
            QVERIFY(!strip.item(n)->Bitmap().isNull());
        QCOMPARE(strip.itemsInMemory(), ThumbnailStrip::kItemsInMemory);
        QCOMPARE(strip.findItem("/p/3.png"), strip.item(3));
    }
};

QTEST_MAIN(ThumbnailStripTest)
#include "tst_thumbnailstrip.moc"
