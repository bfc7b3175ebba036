// The adjustment sliders, one-shot edits, display effects and undo, driven through the real
// main window: which control runs which step, when the focus commits, and what the view
// shows. What each step does to the copies is the picture session's, tested on its own.
#include "AppFixture.h"
#include "ContrastFilter.h"
#include "ImageCompare.h"
#include "platform/pixels/Filters.h"
#include "platform/pixels/Flip.h"
#include "platform/pixels/Rotation.h"
#include "platform/pixels/ToneEffects.h"

#include <QColorSpace>
#include <QScrollBar>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

struct Loaded : AppFixture {
    QImage picture;
    // A PNG tagged with `space` (a profile embedded) or untagged.
    explicit Loaded(int width = 40, int height = 30, const QColorSpace& space = {}) {
        picture =
            makePicture(width, height, 3).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        picture.setColorSpace(space);
        if (!picture.save(path("p.png")))
            QTest::qFail("cannot write the picture", __FILE__, __LINE__);
        open(path("p.png"));
        main().activateWindow();
        // Without an active window no focus change would commit: every test would be void.
        if (!QTest::qWaitForWindowActive(&main()))
            QTest::qFail("main window not active: focus changes would not commit", __FILE__,
                         __LINE__);
    }
    TMain1& m() { return main(); }
    // Gives the focus to a control as a click would; the slider that had it commits.
    void focus(QWidget* widget) {
        widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
};

} // namespace

class SlidersTest : public QObject {
    Q_OBJECT
private slots:
    void loadResetsSliders() {
        Loaded app;
        TMain1& m = app.m();
        QCOMPARE(m.ToolBar1->TrackBar1->value(), 1.f);
        QCOMPARE(m.ToolBar1->TrackBar2->value(), 0.f);
        QCOMPARE(m.ToolBar1->HueTrackBar1->value(), 0.f);
        QCOMPARE(m.ToolBar1->TrackBar3->value(), 0.03f);
        QCOMPARE(m.ToolBar1->TrackBar4->value(), 0.f);
    }

    // Each slider runs its own step on the committed copy, which stays until a commit.
    void sliderStepFromCommittedCopy_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("filter");         // empty: rotation
        QTest::addColumn<QStringList>("parameters"); // name=value pairs the filter must get
        QTest::addColumn<QColorSpace>("space");
        // A picture with a profile of its own is adjusted on its file's values too.
        for (const QColorSpace& space : {QColorSpace(), QColorSpace(QColorSpace::DisplayP3)}) {
            const char* tag = space.isValid() ? "Display P3" : "untagged";
            QTest::addRow("contrast, %s", tag)
                << "TrackBar1" << 1.7f << "Contrast" << QStringList{"Brightness=0", "Contrast=1.7"}
                << space;
            QTest::addRow("brightness, %s", tag)
                << "TrackBar2" << -0.4f << "Contrast"
                << QStringList{"Brightness=-0.4", "Contrast=1.5"} << space;
            QTest::addRow("hue, %s", tag)
                << "HueTrackBar1" << 0.6f << "HueAdjust" << QStringList{"Hue=0.6"} << space;
            QTest::addRow("blur, %s", tag)
                << "TrackBar3" << 4.f << "BoxBlur" << QStringList{"BlurAmount=4"} << space;
            QTest::addRow("rotation, %s", tag)
                << "TrackBar4" << 90.f << QString() << QStringList() << space;
        }
    }
    void sliderStepFromCommittedCopy() {
        QFETCH(QString, slider);
        QFETCH(float, value);
        QFETCH(QString, filter);
        QFETCH(QStringList, parameters);
        QFETCH(QColorSpace, space);
        Loaded app(40, 30, space);
        TMain1& m = app.m();
        auto* control = m.findChild<FloatSlider*>(slider);
        control->setValue(value);
        QImage expected = rotated(app.picture, value);
        if (!filter.isEmpty()) {
            auto reference = TFilter::create(filter);
            for (const QString& pair : parameters)
                reference->setValue(pair.section('=', 0, 0), pair.section('=', 1).toFloat());
            reference->setInput(app.picture);
            expected = reference->output();
        }
        QCOMPARE(maxChannelDifference(m.session().working().Bitmap(), expected), 0);
        QCOMPARE(maxChannelDifference(m.Image1->Bitmap(), expected), 0); // and the view shows it
        QCOMPARE(m.session().working().Bitmap().colorSpace(), space); // what Save will embed
        QVERIFY(m.session().mirror().Bitmap() == m.session().working().Bitmap());
        QVERIFY(m.session().committed() == app.picture); // not committed yet
    }

    void commitOnFocusLossBuildsUp() {
        Loaded app;
        TMain1& m = app.m();
        app.focus(m.ToolBar1->TrackBar1);
        m.ToolBar1->TrackBar1->setValue(1.5f);
        app.focus(m.ToolBar1->TrackBar2); // commits the contrast
        QVERIFY(m.session().committed() == m.Image1->Bitmap());
        app.focus(m.ToolBar1->TrackBar1);
        m.ToolBar1->TrackBar1->setValue(1.4f);
        m.ToolBar1->TrackBar1->setValue(1.5f); // again: applied on top of the first
        QCOMPARE(
            maxChannelDifference(m.Image1->Bitmap(), contrast(contrast(app.picture, 1.5f), 1.5f)),
            0);
    }

    // Switching to another program (or any window deactivation) and back in the middle of an
    // adjustment must not commit it: the next step still starts from the committed copy.
    void windowDeactivationDoesNotCommit() {
        Loaded app;
        TMain1& m = app.m();
        app.focus(m.ToolBar1->TrackBar1);
        m.ToolBar1->TrackBar1->setValue(1.5f);
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!m.ToolBar1->TrackBar1->hasFocus());
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QCOMPARE(QApplication::focusWidget(), m.ToolBar1->TrackBar1);
        QCOMPARE(maxChannelDifference(m.session().committed(), app.picture), 0);
        m.ToolBar1->TrackBar1->setValue(1.4f);
        QCOMPARE(maxChannelDifference(m.Image1->Bitmap(), contrast(app.picture, 1.4f)), 0);
        app.focus(m.ToolBar1->TrackBar2); // a real move to another control still commits
        QCOMPARE(maxChannelDifference(m.session().committed(), contrast(app.picture, 1.4f)), 0);
    }

    void buttonClickCommitsAndMonoShowsTheAdjustedPicture() {
        Loaded app;
        TMain1& m = app.m();
        app.focus(m.ToolBar1->TrackBar1);
        m.ToolBar1->TrackBar1->setValue(0.4f);
        const QImage adjusted = m.Image1->Bitmap();
        QTest::mouseClick(m.ToolBar1->MonoBtn, Qt::LeftButton);
        QVERIFY(m.session().committed() == adjusted);
        QVERIFY(m.Image1->Bitmap() == adjusted);
        QImage expected;
        monochromeInto(adjusted, expected);
        QCOMPARE(maxChannelDifference(m.Image1->displayImage(), expected), 0);
    }

    void doubleClickOnTheViewDoesNotCommit() {
        Loaded app;
        TMain1& m = app.m();
        app.focus(m.ToolBar1->TrackBar1);
        m.ToolBar1->TrackBar1->setValue(0.5f);
        QTest::mouseDClick(m.Image1, Qt::LeftButton);
        QVERIFY(m.ToolBar1->TrackBar1->hasFocus());
        QVERIFY(m.session().committed() == app.picture); // still uncommitted
    }

    void keyboardCommandCommitsTheSliderFirst() {
        Loaded app;
        TMain1& m = app.m();
        app.focus(m.ToolBar1->TrackBar1);
        m.ToolBar1->TrackBar1->setValue(0.5f);
        const QImage adjusted = m.Image1->Bitmap();
        QTest::keySequence(&m, QKeySequence::Undo);
        QVERIFY(m.session().committed() == adjusted); // committed before Undo ran
        QVERIFY(m.Image1->Bitmap() == app.picture);
    }

    void effectsShowOnlyTheLastEnabled() {
        Loaded app;
        TMain1& m = app.m();
        QCOMPARE(m.Image1->firstEnabledEffect(), m.ScrollBox1->HueAdjustEffect1);
        QVERIFY(m.Image1->displayImage() == app.picture);
        QTest::mouseClick(m.ToolBar1->MonoBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar1->MonoBtn, Qt::LeftButton);
        QCOMPARE(m.Image1->firstEnabledEffect(), m.ScrollBox1->MonochromeEffect1);
        QTest::mouseClick(m.ToolBar1->InvertBtn, Qt::LeftButton);
        QCOMPARE(m.Image1->firstEnabledEffect(), m.ScrollBox1->InvertEffect1);
        QImage inverted;
        invertInto(app.picture, inverted);
        QCOMPARE(maxChannelDifference(m.Image1->displayImage(), inverted), 0);
        QVERIFY(m.Image1->Bitmap() == app.picture); // the pixels themselves are untouched
        // A newly loaded picture shows through the same effect.
        const QImage other = writePicture(app.path("q.png"), 12, 12, 5);
        app.open(app.path("q.png"));
        invertInto(other.convertToFormat(QImage::Format_ARGB32_Premultiplied), inverted);
        QCOMPARE(maxChannelDifference(m.Image1->displayImage(), inverted), 0);
    }

    void cropEffectShowsOnlyItsRectangle() {
        Loaded app(200, 100);
        TMain1& m = app.m();
        m.Image1->setWrapMode(PictureControl::WrapMode::Original);
        m.ClearEffects();
        m.ScrollBox1->CropEffect1->setRect({20, 10}, {60, 40});
        m.ScrollBox1->CropEffect1->setEnabled(true);
        const QImage shown = m.Image1->grab().toImage();
        const QImage picture = m.Image1->Bitmap().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(30, 20), picture.pixel(30, 20));    // inside
        QVERIFY(shown.pixel(100, 60) != picture.pixel(100, 60)); // outside: not drawn
        QVERIFY(shown.pixel(5, 5) != picture.pixel(5, 5));
        // Right/bottom above or left of left/top: nothing of the picture shows.
        m.ScrollBox1->CropEffect1->setRect({60, 40}, {20, 10});
        const QImage none = m.Image1->grab().toImage();
        QVERIFY(none.pixel(30, 20) != picture.pixel(30, 20));
    }

    void effectComputedOncePerChange() {
        Loaded app(800, 600);
        TMain1& m = app.m();
        QTest::mouseClick(m.ToolBar1->MonoBtn, Qt::LeftButton);
        m.Image1->repaint();
        const int computed = m.Image1->displayComputations();
        for (int i = 0; i < 3; ++i)
            m.Image1->repaint();
        m.ScrollBox1->horizontalScrollBar()->setValue(10);
        QCOMPARE(m.Image1->displayComputations(), computed);
        m.ToolBar1->TrackBar1->setValue(1.3f);
        m.Image1->repaint();
        QCOMPARE(m.Image1->displayComputations(), computed + 1);
    }

    void flip() {
        Loaded app;
        TMain1& m = app.m();
        QTest::mouseClick(m.ToolBar1->MonoBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar1->FlipBtn, Qt::LeftButton);
        QImage expected;
        flipHorizontalInto(app.picture, expected);
        QVERIFY(m.Image1->Bitmap() == expected);
        QVERIFY(m.session().mirror().Bitmap() == expected && m.session().committed() == expected);
        QVERIFY(m.session().asLoaded() == app.picture);
        QCOMPARE(m.Image1->firstEnabledEffect(), m.ScrollBox1->MonochromeEffect1); // effects stay
        QTest::mouseClick(m.ToolBar1->FlipBtn, Qt::LeftButton);
        QVERIFY(m.Image1->Bitmap() == app.picture);
    }

    void undoShowsLoadedPictureAndCommittedEditsComeBack() {
        Loaded app;
        TMain1& m = app.m();
        app.focus(m.ToolBar1->TrackBar2);
        m.ToolBar1->TrackBar2->setValue(0.2f);
        app.focus(m.ToolBar1->TrackBar1); // commit the brightness
        const QImage committed = m.session().committed();
        QTest::mouseClick(m.ToolBar1->InvertBtn, Qt::LeftButton);
        QTest::mouseClick(m.ToolBar2->UndoBtn, Qt::LeftButton);
        QVERIFY(m.Image1->Bitmap() == app.picture);
        QVERIFY(m.session().committed() == committed);
        QVERIFY(!m.Image1->firstEnabledEffect());
        QCOMPARE(m.ToolBar1->TrackBar2->value(), 0.f);
        app.focus(m.ToolBar1->TrackBar1);
        m.ToolBar1->TrackBar1->setValue(1.1f);
        QCOMPARE(maxChannelDifference(m.Image1->Bitmap(), contrast(committed, 1.1f)), 0);
    }

    void slidersTakeFineValues() {
        Loaded app;
        TMain1& m = app.m();
        m.ToolBar1->TrackBar3->setValue(0.03f);
        QCOMPARE(m.ToolBar1->TrackBar3->value(), 0.03f); // kept exactly, not snapped to a step
        app.focus(m.ToolBar1->TrackBar1);
        QTest::keyClick(m.ToolBar1->TrackBar1, Qt::Key_Right);
        QVERIFY(m.ToolBar1->TrackBar1->value() > 1.f && m.ToolBar1->TrackBar1->value() < 1.1f);
    }
};

QTEST_MAIN(SlidersTest)
#include "tst_sliders.moc"
