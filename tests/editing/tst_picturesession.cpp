// The picture session without a window: what each operation does to the working picture, the
// committed copy, the mirror and the as-loaded copy. Each case is a script of operations and
// the pictures it must leave, written as the reference operations (the filters by name, the
// plain rotation and flip) applied to the picture it started from.
#include "ImageCompare.h"
#include "editing/PictureSession.h"
#include "platform/pixels/Filters.h"
#include "platform/pixels/Rotation.h"

#include <QColorSpace>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// A gradient with a mark in one corner and some half-transparent pixels, so that flips,
// rotations, filters and mix-ups of pictures all show.
QImage makePicture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = (x + y) % 7 == 0 ? 128 : 255;
            const QRgb colour = x < 4 && y < 3
                                    ? qRgba(250, 250, 20, 255)
                                    : qRgba((x * 255 / width + seed * 40) % 256, y * 255 / height,
                                            (90 + seed * 70) % 256, alpha);
            image.setPixel(x, y, qPremultiply(colour));
        }
    }
    return image;
}

const QImage& picture() {
    static const QImage loaded = makePicture(40, 30, 0);
    return loaded;
}
const QImage& frame() {
    static const QImage camera = makePicture(20, 10, 1);
    return camera;
}
const QImage& other() {
    static const QImage thumbnail = makePicture(16, 24, 2);
    return thumbnail;
}

std::pair<QString, float> parse(const QString& word) {
    return {word.section('=', 0, 0), word.section('=', 1).toFloat()};
}

QImage filtered(const QImage& input, const QString& name, QList<std::pair<QString, float>> values) {
    auto filter = TFilter::create(name);
    for (const auto& [parameter, value] : values)
        filter->setValue(parameter, value);
    filter->setInput(input);
    return filter->output();
}

// The reference picture a list of words describes: a start ("picture", "frame", "other",
// "none") and the steps applied to it in turn.
QImage reference(const QStringList& words) {
    QImage image = words.first() == "picture" ? picture()
                   : words.first() == "frame" ? frame()
                   : words.first() == "other" ? other()
                                              : QImage();
    for (const QString& word : words.mid(1)) {
        const auto [what, value] = parse(word);
        if (what == "contrast")
            image = filtered(image, "Contrast", {{"Contrast", value}, {"Brightness", 0}});
        else if (what == "brightness")
            image = filtered(image, "Contrast", {{"Brightness", value}});
        else if (what == "hue")
            image = filtered(image, "HueAdjust", {{"Hue", value}});
        else if (what == "blur")
            image = filtered(image, "BoxBlur", {{"BlurAmount", value}});
        else if (what == "rotate")
            image = rotated(image, value);
        else if (what == "flip")
            image = image.mirrored(true, false);
        else
            qFatal("unknown reference step %s", qPrintable(word));
    }
    return image;
}

void run(PictureSession& session, const QString& operation) {
    const auto [what, value] = parse(operation);
    const std::pair<const char*, SliderKind> sliders[] = {{"contrast", SliderKind::Contrast},
                                                          {"brightness", SliderKind::Brightness},
                                                          {"hue", SliderKind::Hue},
                                                          {"blur", SliderKind::Blur},
                                                          {"rotate", SliderKind::Rotation}};
    for (const auto& [name, kind] : sliders) {
        if (what == name)
            return session.step(kind, value);
    }
    if (what == "open")
        session.open(picture(), "/pictures/p.png");
    else if (what == "commit")
        session.commit();
    else if (what == "flip")
        session.flip();
    else if (what == "undo")
        session.undo();
    else if (what == "revert")
        session.revert();
    else if (what == "frame")
        session.replaceWorking(frame());
    else if (what == "live")
        session.showLiveFrame(frame());
    else if (what == "thumbnail")
        session.showThumbnailPicture(other());
    else
        qFatal("unknown operation %s", qPrintable(operation));
}

QStringList words(const char* text) {
    return QString::fromLatin1(text).split(' ', Qt::SkipEmptyParts);
}

} // namespace

class PictureSessionTest : public QObject {
    Q_OBJECT
private slots:
    void operations_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("working");
        QTest::addColumn<QStringList>("committed");
        QTest::addColumn<QStringList>("mirror");
        QTest::addColumn<int>("tolerance"); // for round trips through stored channels

        auto row = [](const char* name, const char* script, const char* working,
                      const char* committed, const char* mirror, int tolerance = 0) {
            QTest::newRow(name) << words(script) << words(working) << words(committed)
                                << words(mirror) << tolerance;
        };
        row("open fills every copy", "open", "picture", "picture", "picture");
        // Each filter slider's step: its filter with the one parameter set, the others at
        // their defaults, on the committed copy, which stays until a commit.
        row("contrast step", "open contrast=1.7", "picture contrast=1.7", "picture",
            "picture contrast=1.7");
        row("brightness step keeps contrast 1.5", "open brightness=-0.4", "picture brightness=-0.4",
            "picture", "picture brightness=-0.4");
        row("hue step", "open hue=0.6", "picture hue=0.6", "picture", "picture hue=0.6");
        row("blur step", "open blur=4", "picture blur=4", "picture", "picture blur=4");
        row("contrast 0 is mid grey", "open contrast=0", "picture contrast=0", "picture",
            "picture contrast=0");
        // Within one visit the steps do not add up.
        row("contrast there and back", "open contrast=2 contrast=1", "picture", "picture",
            "picture", 1);
        row("brightness there and back", "open brightness=0.5 brightness=0", "picture contrast=1.5",
            "picture", "picture contrast=1.5");
        // A commit makes the next visit start from the result.
        row("commit then same step again", "open contrast=1.5 commit contrast=1.4 contrast=1.5",
            "picture contrast=1.5 contrast=1.5", "picture contrast=1.5",
            "picture contrast=1.5 contrast=1.5");
        row("rotation", "open rotate=90", "picture rotate=90", "picture", "picture rotate=90");
        row("rotation after a commit turns further", "open rotate=90 commit rotate=45",
            "picture rotate=90 rotate=45", "picture rotate=90", "picture rotate=90 rotate=45");
        // Nothing committed: rotation turns the working picture again and again; the filters
        // have nothing to start from and leave it.
        row("rotation of a frame without a picture", "frame rotate=90 rotate=180",
            "frame rotate=90 rotate=180", "none", "frame rotate=90 rotate=180");
        row("filters without a picture", "frame contrast=0.2 hue=0.3", "frame", "none", "frame");
        // A frame or a received picture replaces the working picture only; the next step
        // brings back the committed copy.
        row("frame then a step", "open frame contrast=1.2", "picture contrast=1.2", "picture",
            "picture contrast=1.2");
        row("frame replaces only the working picture", "open live", "frame", "picture", "picture");
        row("thumbnail picture: working and mirror", "open thumbnail", "other", "picture", "other");
        row("thumbnail then a step starts from the committed copy", "open thumbnail blur=2",
            "picture blur=2", "picture", "picture blur=2");
        // Flip mirrors the working picture, uncommitted steps included, and commits it.
        row("flip", "open flip", "picture flip", "picture flip", "picture flip");
        row("flip twice", "open flip flip", "picture", "picture", "picture");
        row("flip of an uncommitted step", "open brightness=0.3 flip",
            "picture brightness=0.3 flip", "picture brightness=0.3 flip",
            "picture brightness=0.3 flip");
        // Revert drops what was not committed.
        row("revert", "open contrast=0.4 revert", "picture", "picture", "picture contrast=0.4");
        // Undo shows the picture as loaded and keeps the committed copy for the next step.
        row("undo", "open brightness=0.2 commit undo", "picture", "picture brightness=0.2",
            "picture brightness=0.2");
        row("undo then a step brings the commit back",
            "open brightness=0.2 commit undo contrast=1.1", "picture brightness=0.2 contrast=1.1",
            "picture brightness=0.2", "picture brightness=0.2 contrast=1.1");
        row("flip right after undo commits the flipped loaded picture",
            "open brightness=0.2 commit undo flip", "picture flip", "picture flip", "picture flip");
        row("undo before any picture empties the working picture", "frame undo", "none", "none",
            "none");
    }
    void operations() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, working);
        QFETCH(QStringList, committed);
        QFETCH(QStringList, mirror);
        QFETCH(int, tolerance);
        PictureSession session;
        for (const QString& operation : script)
            run(session, operation);
        QVERIFY(maxChannelDifference(session.working().Bitmap(), reference(working)) <= tolerance);
        QCOMPARE(session.working().Bitmap().size(), reference(working).size());
        QCOMPARE(maxChannelDifference(session.committed(), reference(committed)), 0);
        QCOMPARE(session.committed().size(), reference(committed).size());
        QVERIFY(maxChannelDifference(session.mirror().Bitmap(), reference(mirror)) <= tolerance);
        QCOMPARE(session.mirror().Bitmap().size(), reference(mirror).size());
        if (script.first() == "open")
            QVERIFY(session.asLoaded() == picture()); // only a load writes it
    }

    void openTagsTheMirrorWithThePath() {
        PictureSession session;
        session.open(picture(), "/pictures/beach.png");
        QCOMPARE(session.mirrorTag(), QString("/pictures/beach.png"));
        session.showThumbnailPicture(other());
        QCOMPARE(session.mirrorTag(), QString("/pictures/beach.png"));
    }

    // The copies hold the file's values with their colour space: every operation keeps it.
    void colourSpaceTravelsWithThePixels_data() {
        QTest::addColumn<QStringList>("script");
        QTest::newRow("contrast and commit") << words("open contrast=1.3 commit");
        QTest::newRow("hue") << words("open hue=0.4");
        QTest::newRow("blur") << words("open blur=3");
        QTest::newRow("rotation") << words("open rotate=30 commit");
        QTest::newRow("flip") << words("open flip");
        QTest::newRow("undo") << words("open contrast=1.3 commit undo");
    }
    void colourSpaceTravelsWithThePixels() {
        QFETCH(QStringList, script);
        QImage wide = picture();
        wide.setColorSpace(QColorSpace::DisplayP3);
        PictureSession session;
        session.open(wide, "/pictures/wide.png");
        for (const QString& operation : script.mid(1))
            run(session, operation);
        QCOMPARE(session.working().Bitmap().colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        QCOMPARE(session.committed().colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    // The metadata a save writes is that of the working picture's file: edits keep it, a
    // camera frame or a received picture has none, a thumbnail's picture its own (none
    // here), and Undo brings the opened file's back with its pixels.
    void metadataFollowsTheWorkingPicture_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<bool>("kept");
        QTest::newRow("edits") << words("contrast=1.3 commit flip rotate=20") << true;
        QTest::newRow("received picture") << words("frame") << false;
        QTest::newRow("camera frame") << words("live") << false;
        QTest::newRow("undo after a frame") << words("live frame undo") << true;
        QTest::newRow("thumbnail") << words("thumbnail") << false;
    }
    void metadataFollowsTheWorkingPicture() {
        QFETCH(QStringList, script);
        QFETCH(bool, kept);
        PictureMetadata metadata;
        metadata.exif = QByteArray("II*\0", 4);
        metadata.fields = {{"camera", "QX-7"}};
        PictureSession session;
        session.open(picture(), "/pictures/tagged.jpg", metadata);
        for (const QString& operation : script)
            run(session, operation);
        QCOMPARE(session.metadata(), kept ? metadata : PictureMetadata());
    }

    // Every slider over its whole range on pictures of awkward shapes: never empty, no failure.
    void slidersOnOddShapes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1x1") << QSize(1, 1);
        QTest::newRow("wide") << QSize(3000, 1);
        QTest::newRow("tall") << QSize(1, 3000);
    }
    void slidersOnOddShapes() {
        QFETCH(QSize, size);
        PictureSession session;
        session.open(makePicture(size.width(), size.height(), 3), "/p.png");
        const std::tuple<SliderKind, float, float> ranges[] = {{SliderKind::Contrast, 0, 2},
                                                               {SliderKind::Brightness, -1, 1},
                                                               {SliderKind::Hue, -1, 1},
                                                               {SliderKind::Blur, 0.01f, 10},
                                                               {SliderKind::Rotation, 0, 360}};
        for (const auto& [kind, minimum, maximum] : ranges) {
            session.step(kind, minimum);
            session.step(kind, maximum);
            QVERIFY(!session.working().Bitmap().isNull());
        }
    }
};

QTEST_MAIN(PictureSessionTest)
#include "tst_picturesession.moc"
