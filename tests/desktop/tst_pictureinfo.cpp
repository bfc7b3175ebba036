// The picture information panel: the facts of the shown picture (from its file's metadata,
// the picture itself and its file), each selectable and copyable, opened with Ctrl+I, and
// brought up to date when the shown picture changes.
#include "desktop/DesktopHost.h"
#include "desktop/PictureFacts.h"
#include "desktop/PictureInfo.h"
#include "desktop/PictureInfoWindow.h"
#include "editing/PictureSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;

// Registering these types lets QTest::addColumn and QFETCH keep metadata and fact lists in data
// rows.
Q_DECLARE_METATYPE(quillane::PictureMetadata)
Q_DECLARE_METATYPE(QList<quillane::PictureFact>)

namespace {

// Gives the panel a shown path and a real PictureSession. Opening, showing and preparing pictures
// do nothing here, so only the session and `shown` decide what the panel sees.
class FakeHost : public DesktopHost {
public:
    // The path the host calls shown. The test clears it when a thumbnail replaces the picture, so
    // no file size can be read.
    QString shown;
    PictureSession pictures;
    QString shownPicture() const override { return shown; }
    void openPicture(const QString&) override {}
    void showPicture(const QString&) override {} // pages are tested with the window
    // Nothing is ever decoded ahead, since this test has no slideshow.
    PrefetchState preparePicture(const QString&) override { return PrefetchState::NotAsked; }
    SlideshowSettings slideshowSettings() const override { return {}; }
    PictureSession& session() override { return pictures; }
};

// Raw metadata keys as the session holds them. pictureFacts turns each into a labelled fact, and
// the `taken` value's colon-separated date comes out with dashes.
PictureMetadata cameraMetadata() {
    PictureMetadata metadata;
    metadata.fields = {{"camera", "Quillane Optics QX-7"},
                       {"lens", "Test 35mm f/1.8"},
                       {"exposure", "1/125 s at F2.8"},
                       {"iso", "400"},
                       {"focal", "35.0 mm"},
                       {"taken", "2024:05:17 14:03:22"},
                       {"gps", "48.858370° N, 2.294481° E"}};
    return metadata;
}

// A default QColorSpace is invalid, so the picture is untagged. That is the case reported as "None
// (shown as sRGB)".
QImage picture(int width, int height, QColorSpace space = {}) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    image.setColorSpace(space);
    return image;
}

// findChildren gives no layout order. Sorting by y puts the fields in row order from top to
// bottom, so first() is the first fact.
QList<QLineEdit*> valueFields(QWidget* window) {
    QList<QLineEdit*> fields = window->findChildren<QLineEdit*>();
    std::sort(fields.begin(), fields.end(),
              [](QLineEdit* a, QLineEdit* b) { return a->y() < b->y(); });
    return fields;
}

} // namespace

class PictureInfoTest : public QObject {
    Q_OBJECT
private slots:
    // In the camera row, the metadata facts come first in a fixed order, then dimensions, file
    // size and colour profile, with GPS last. A size of 1536 bytes is 1536 / 1024 = 1.50 KiB. A
    // size of -1 stands for no file and gives no size fact. Empty metadata gives no metadata
    // facts. A null image gives no facts at all, even with metadata and a size.
    void factsOfAPicture_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<PictureMetadata>("metadata");
        QTest::addColumn<QList<PictureFact>>("expected");
        QTest::newRow("camera photo")
            << picture(6000, 4000, QColorSpace::DisplayP3) << qint64(1536) << cameraMetadata()
            << QList<PictureFact>{{"Camera", "Quillane Optics QX-7"},
                                  {"Lens", "Test 35mm f/1.8"},
                                  {"Exposure", "1/125 s at F2.8"},
                                  {"ISO", "400"},
                                  {"Focal length", "35.0 mm"},
                                  {"Date taken", "2024-05-17 14:03:22"},
                                  {"Dimensions", "6000 x 4000 pixels"},
                                  {"File size", "1.50 KiB (1536 bytes)"},
                                  {"Colour profile", "Display P3"},
                                  {"GPS position", "48.858370° N, 2.294481° E"}};
        QTest::newRow("no metadata, no file, untagged")
            << picture(3, 2) << qint64(-1) << PictureMetadata()
            << QList<PictureFact>{{"Dimensions", "3 x 2 pixels"},
                                  {"Colour profile", "None (shown as sRGB)"}};
        QTest::newRow("no picture")
            << QImage() << qint64(10) << cameraMetadata() << QList<PictureFact>{};
    }
    void factsOfAPicture() {
        QFETCH(QImage, image);
        QFETCH(qint64, fileBytes);
        QFETCH(PictureMetadata, metadata);
        QFETCH(QList<PictureFact>, expected);
        // The C locale fixes the decimal point and digit grouping, so "1.50" holds on any machine.
        QCOMPARE(pictureFacts(image, fileBytes, metadata, QLocale::c()), expected);
    }

    // Ctrl+I opens the window with the shown picture's facts; every value can be selected
    // and copied, and Copy All copies them all; the window follows the shown picture.
    void panelShowsAndFollowsThePicture() {
        QTemporaryDir dir;
        const QString file = dir.filePath("shown.png");
        QVERIFY(picture(40, 30).save(file));
        FakeHost host;
        QWidget window;
        window.resize(300, 200);
        PictureInfo info(host, &window);
        host.shown = file;
        // The path and the session are both set before the first opening, so the panel starts with
        // the camera facts.
        host.pictures.open(picture(40, 30), file, cameraMetadata());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(info.action()->text(), QString("Picture Information"));
        QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
        PictureInfoWindow* panel = info.infoWindow();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->windowTitle(), QString("Picture Information"));
        QList<QLineEdit*> fields = valueFields(panel);
        // The count is 10, the same as the camera row above: six metadata facts, dimensions, file
        // size, an untagged profile, and GPS.
        QCOMPARE(fields.size(), 10);
        for (QLineEdit* field : fields)
            QVERIFY(field->isReadOnly() && !field->accessibleName().isEmpty());
        QLineEdit* camera = fields.first();
        QCOMPARE(camera->accessibleName(), QString("Camera"));
        camera->setFocus();
        camera->selectAll();
        // Ctrl+C still copies a selection from a read-only line edit.
        QTest::keyClick(camera, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("Quillane Optics QX-7"));
        // Copy All joins every fact as "Label: value" plus a newline, in row order.
        QTest::mouseClick(panel->CopyAllBtn, Qt::LeftButton);
        QVERIFY(QApplication::clipboard()->text().startsWith(
            "Camera: Quillane Optics QX-7\nLens: Test 35mm f/1.8\n"));
        QVERIFY(QApplication::clipboard()->text().contains("Dimensions: 40 x 30 pixels\n"));

        // Another picture shown (its caption changes): the facts follow.
        host.pictures.showThumbnailPicture(picture(8, 6), {});
        // With no path and a thumbnail that has no metadata, only dimensions and profile remain,
        // as in the "no metadata, no file" row.
        host.shown.clear();
        // The caption change is what makes the panel refresh. The fields are read straight after
        // it, so the refresh has to happen without waiting for events.
        window.setWindowTitle("other");
        fields = valueFields(panel);
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields.first()->text(), QString("8 x 6 pixels"));

        // Closed, it stays closed when pictures change, and Ctrl+I brings it back.
        QTest::mouseClick(panel->CloseBtn, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        // A picture change while the panel is closed must not reopen it.
        window.setWindowTitle("third");
        QVERIFY(!panel->isVisible());
        info.action()->trigger();
        QVERIFY(panel->isVisible());
        panel->close();
        // A null picture leaves no facts. info.show() then opens the panel on its empty note, with
        // Copy All disabled.
        host.pictures.showThumbnailPicture(QImage(), {});
        info.show();
        QVERIFY(panel->emptyNote->isVisible() && !panel->CopyAllBtn->isEnabled());
    }
};

QTEST_MAIN(PictureInfoTest)
#include "tst_pictureinfo.moc"
