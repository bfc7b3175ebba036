// The filters created by name: their registry and descriptions, parameter handling, and each
// filter's pixels against a plain double-precision reference of its formula.
#include "PixelFixtures.h"

#include "platform/core/FacilityError.h"
#include "platform/pixels/CpuFeatures.h"
#include "platform/pixels/Filters.h"
#include "platform/pixels/ToneEffects.h"

#include <QtTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// Works on the unpremultiplied value c / a. It scales the distance from 0.5 by the contrast (a
// negative contrast counts as 0), adds the brightness, clamps to 0..1 and premultiplies again. For
// example, with a = 0.5, r = 0.25, contrast 2 and brightness 0: 0.25 / 0.5 = 0.5, then (0.5 - 0.5)
// * 2 + 0.5 = 0.5, and 0.5 * 0.5 = 0.25 again.
Channels contrastReference(Channels in, double brightness, double contrast) {
    // A fully transparent pixel would make c / a divide by zero, so it comes out transparent
    // black.
    if (in.a == 0)
        return {0, 0, 0, 0};
    auto adjust = [&](double c) {
        // Example: an unpremultiplied 0.75 with contrast 2 and brightness 0 gives (0.25) * 2 + 0.5
        // = 1.0. With brightness -1 the same value gives 0.0.
        const double v = (c / in.a - 0.5) * std::max(contrast, 0.0) + 0.5 + brightness;
        return std::clamp(v, 0.0, 1.0) * in.a;
    };
    return {adjust(in.r), adjust(in.g), adjust(in.b), in.a};
}

// Turns the premultiplied r, g, b straight into HSV, with value v as the largest channel and
// saturation d / v. It turns the hue by u / 2 of a full turn, rebuilds the channels from the six
// hexcone sectors and passes alpha through unchanged.
Channels hueReference(Channels in, double u) {
    const double r = in.r, g = in.g, b = in.b;
    const double v = std::max({r, g, b});
    const double d = v - std::min({r, g, b});
    double s = 0, h = 0;
    // Greys (all channels equal) keep s = 0 and h = 0, so p = q = t = v and the turn leaves them
    // unchanged.
    if (d != 0) {
        s = d / v;
        auto prime = [&](double x) { return (v - x) / (6 * d) + 0.5; };
        // Ties go to red first, then green. For yellow (1, 1, 0): r == v, so h = prime(0) -
        // prime(1) = (1/6 + 0.5) - 0.5 = 1/6. Pure green gives 1/3 + prime(0) - prime(0) = 1/3.
        if (r == v)
            h = prime(b) - prime(g);
        else if (g == v)
            h = 1.0 / 3 + prime(r) - prime(b);
        else
            h = 2.0 / 3 + prime(g) - prime(r);
    }
    // u ranges over -1..1, which is half a turn either way, and the floor brings h back into [0,
    // 1). Examples: h = 0.9 with u = 0.5 gives 1.15, which wraps to 0.15. h = 0.2 with u = -1
    // gives -0.3, which wraps to 0.7.
    h += u / 2;
    h -= std::floor(h);
    const double sixths = 6 * h;
    // A tiny negative h minus its floor can round to exactly 1.0, which would give sixths = 6.
    // Capping i at 5 keeps the lookup inside the table.
    const int i = std::min(int(sixths), 5);
    const double f = sixths - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // Each row is one sector of the hexcone. For h = 0.15, sixths = 0.9, so i = 0 and f = 0.9,
    // giving (v, t, p): red stays highest, green is close below it and blue is lowest.
    const Channels table[6] = {{v, t, p, in.a}, {q, v, p, in.a}, {p, v, t, in.a},
                               {p, q, v, in.a}, {t, p, v, in.a}, {v, p, q, in.a}};
    return table[i];
}

// The 16-sample cross, sampling between pixels linearly and beyond the edges at the edge.
QImage blurReference(const QImage& source, double amount) {
    // Coordinates outside the picture clamp to the nearest edge pixel, so every sample beyond an
    // edge repeats that edge.
    const int w = source.width(), h = source.height();
    auto channel = [&](int x, int y, int shift) {
        return double((source.pixel(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)) >> shift) &
                      0xff);
    };
    // Linear interpolation between the two whole pixels around a position. Position 2.3 gives 0.7
    // * at(2) + 0.3 * at(3). Position -0.4 floors to -1, which the clamp above turns into column
    // 0.
    auto along = [&](double position, auto at) {
        const double below = std::floor(position);
        const double f = position - below;
        return (1 - f) * at(int(below)) + f * at(int(below) + 1);
    };
    // The step between samples grows with the picture. Amount 1 on a 40-pixel width gives 0.08 of
    // a pixel; amount 10 on a 300-pixel width gives exactly 6 whole pixels.
    const double stepX = amount * w / 500, stepY = amount * h / 500;
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            QRgb out = 0;
            for (int shift : {0, 8, 16, 24}) {
                // The centre weighs 4, and six samples along each axis add 12 more. The weights
                // therefore total 16, which is why the sum is divided by 16. All four
                // premultiplied channels, alpha included, are blurred alike.
                double sum = 4 * channel(x, y, shift);
                for (int j : {-3, -2, -1, 1, 2, 3}) {
                    sum += along(x + j * stepX, [&](int sx) { return channel(sx, y, shift); });
                    sum += along(y + j * stepY, [&](int sy) { return channel(x, sy, shift); });
                }
                out |= QRgb(std::lround(std::clamp(sum / 16, 0.0, 255.0))) << shift;
            }
            reinterpret_cast<QRgb*>(result.scanLine(y))[x] = out;
        }
    }
    return result;
}

// Both parameters are set before the input, and the result is then read through output().
QImage contrastFilter(const QImage& input, float brightness, float contrast) {
    auto filter = TFilter::create("Contrast");
    filter->setValue("Brightness", brightness);
    filter->setValue("Contrast", contrast);
    filter->setInput(input);
    return filter->output();
}

// Creates the named filter, sets one parameter, and returns the output for the given input.
QImage runFilter(const QString& name, const QString& parameter, float value, const QImage& input) {
    auto filter = TFilter::create(name);
    filter->setValue(parameter, value);
    filter->setInput(input);
    return filter->output();
}

} // namespace

class TestFilters : public QObject {
    Q_OBJECT

private slots:
    // Each row looks a filter up under one spelling and expects its canonical name. The limits
    // list holds one triple of default, min and max for each parameter, in parameter order.
    void describesEachFilter_data() {
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QList<float>>("limits"); // default, min, max per parameter
        const QStringList contrastParameters = {"Brightness", "Contrast"};
        // Brightness has default 0 and range -1..1; Contrast has default 1.5 and range 0..2.
        const QList<float> contrastLimits = {0, -1, 1, 1.5f, 0, 2};
        QTest::newRow("Contrast") << "Contrast"
                                  << "Contrast" << contrastParameters << contrastLimits;
        QTest::newRow("contrast, lower case") << "contrast"
                                              << "Contrast" << contrastParameters << contrastLimits;
        QTest::newRow("BOXBLUR") << "BOXBLUR"
                                 << "BoxBlur" << QStringList{"BlurAmount"}
                                 << QList<float>{1, 0.01f, 10};
        QTest::newRow("hueadjust") << "hueadjust"
                                   << "HueAdjust" << QStringList{"Hue"} << QList<float>{0, -1, 1};
    }
    void describesEachFilter() {
        QFETCH(QString, lookup);
        QFETCH(QString, name);
        QFETCH(QStringList, parameters);
        QFETCH(QList<float>, limits);
        // The rows look filters up in lower and upper case, so creation by name ignores case.
        const auto filter = TFilter::create(lookup);
        const TFilterRec& rec = filter->rec();
        QCOMPARE(rec.Name, name);
        QCOMPARE(rec.Values.size(), parameters.size());
        for (int i = 0; i < parameters.size(); ++i) {
            QCOMPARE(rec.Values[i].Name, parameters[i]);
            QCOMPARE(rec.Values[i].Default, limits[3 * i]);
            QCOMPARE(rec.Values[i].Min, limits[3 * i + 1]);
            QCOMPARE(rec.Values[i].Max, limits[3 * i + 2]);
            // Before any setValue, value() must report the parameter's default.
            QCOMPARE(filter->value(parameters[i]), limits[3 * i]);
        }
    }

    // Unknown filter names (the empty one included), parameter names and image names must all
    // raise FacilityError.
    void unknownNamesFail() {
        QVERIFY_THROWS_EXCEPTION(FacilityError, TFilter::create("Sharpen"));
        QVERIFY_THROWS_EXCEPTION(FacilityError, TFilter::create(""));
        auto filter = TFilter::create("Contrast");
        QVERIFY_THROWS_EXCEPTION(FacilityError, filter->setValue("Hue", 0.5f));
        QVERIFY_THROWS_EXCEPTION(FacilityError, filter->value("Saturation"));
        // "Output" can be read through image(), as picturesByName shows, but setImage refuses it.
        QVERIFY_THROWS_EXCEPTION(FacilityError, filter->setImage("Output", QImage()));
        QVERIFY_THROWS_EXCEPTION(FacilityError, filter->image("Result"));
    }

    // Rows mix the case of parameter names and push values past Min and Max, which must be clamped
    // to them. A NaN must fall back to the default.
    void setValueKeepsWithinRange_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("expected");
        QTest::newRow("inside") << "Contrast"
                                << "Contrast" << 0.25f << 0.25f;
        QTest::newRow("above, other case") << "Contrast"
                                           << "cOnTrAsT" << 7.0f << 2.0f;
        QTest::newRow("below") << "Contrast"
                               << "BRIGHTNESS" << -3.0f << -1.0f;
        QTest::newRow("blur below") << "BoxBlur"
                                    << "bluramount" << 0.0f << 0.01f;
        QTest::newRow("blur above") << "BoxBlur"
                                    << "BlurAmount" << 360.0f << 10.0f;
        QTest::newRow("hue above") << "HueAdjust"
                                   << "hue" << 1.5f << 1.0f;
        QTest::newRow("not a number gives default")
            << "HueAdjust"
            << "Hue" << std::numeric_limits<float>::quiet_NaN() << 0.0f;
    }
    void setValueKeepsWithinRange() {
        QFETCH(QString, filter);
        QFETCH(QString, parameter);
        QFETCH(float, value);
        QFETCH(float, expected);
        auto made = TFilter::create(filter);
        made->setValue(parameter, value);
        QCOMPARE(made->value(parameter), expected);
    }

    // setImage("input") must act as setInput, and image names ignore case. image("output") must
    // equal output(). Because the mixed picture holds coloured pixels, a quarter turn of hue must
    // change it.
    void picturesByName() {
        const QImage picture = mixedPicture(9, 5);
        auto filter = TFilter::create("HueAdjust");
        filter->setValue("Hue", 0.5f);
        filter->setImage("input", picture);
        QCOMPARE(filter->image("INPUT"), picture);
        const QImage result = filter->image("output");
        QCOMPARE(result.size(), picture.size());
        QCOMPARE(result, filter->output());
        QVERIFY(result != picture);
    }

    void contrastFollowsFormula_data() {
        QTest::addColumn<float>("brightness");
        QTest::addColumn<float>("contrast");
        QTest::addColumn<QSize>("size");
        // Rows cover the defaults, the identity (contrast 1) and a flat grey (contrast 0, where
        // every opaque channel becomes 0.5 + brightness). They also cover both ends of the ranges,
        // a single pixel, one-row and one-column extremes and a larger picture.
        QTest::newRow("defaults") << 0.0f << 1.5f << QSize(37, 11);
        QTest::newRow("identity") << 0.0f << 1.0f << QSize(37, 11);
        QTest::newRow("flat grey") << 0.0f << 0.0f << QSize(37, 11);
        QTest::newRow("strongest") << 0.0f << 2.0f << QSize(37, 11);
        QTest::newRow("white out") << 1.0f << 2.0f << QSize(37, 11);
        QTest::newRow("black out") << -1.0f << 0.5f << QSize(37, 11);
        QTest::newRow("odd values") << 0.3f << 1.7f << QSize(37, 11);
        QTest::newRow("darker") << -0.25f << 1.2f << QSize(37, 11);
        QTest::newRow("one pixel") << 0.1f << 1.9f << QSize(1, 1);
        QTest::newRow("wide") << 0.2f << 0.6f << QSize(5000, 1);
        QTest::newRow("tall") << 0.2f << 0.6f << QSize(1, 5000);
        QTest::newRow("several bands") << -0.1f << 1.5f << QSize(1024, 640);
    }
    void contrastFollowsFormula() {
        QFETCH(float, brightness);
        QFETCH(float, contrast);
        QFETCH(QSize, size);
        const QImage picture = mixedPicture(size.width(), size.height());
        auto filter = TFilter::create("Contrast");
        filter->setValue("Brightness", brightness);
        filter->setValue("Contrast", contrast);
        filter->setInput(picture);
        const QImage expected = mapPixels(
            picture, [&](Channels in) { return contrastReference(in, brightness, contrast); });
        // compareWithin allows one step of difference per channel by default.
        const QString difference = compareWithin(filter->output(), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Large opaque pictures take a faster way through a table of channel values; each of
    // their pixels must come out exactly as it does alone, where the arithmetic runs.
    void opaquePixelsMatchTheArithmetic_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<float>("brightness");
        QTest::addColumn<float>("contrast");
        QTest::newRow("contrast") << "contrast" << 0.0f << 1.8f;
        QTest::newRow("brightness") << "contrast" << -0.3f << 1.0f;
        QTest::newRow("both, odd values") << "contrast" << 0.17f << 0.63f;
        // The invert row ignores brightness and contrast.
        QTest::newRow("invert") << "invert" << 0.0f << 0.0f;
    }
    void opaquePixelsMatchTheArithmetic() {
        QFETCH(QString, operation);
        QFETCH(float, brightness);
        QFETCH(float, contrast);
        auto apply = [&](const QImage& input) {
            QImage result;
            if (operation == "invert")
                invertInto(input, result);
            else
                result = contrastFilter(input, brightness, contrast);
            return result;
        };
        // Every channel value, opaque, in rows long enough for the table, with one translucent
        // pixel so that the two ways meet within a row.
        QImage picture(256 * 3 + 5, 4, QImage::Format_ARGB32_Premultiplied);
        // The rows are 773 pixels wide, so each formula runs through every channel value more than
        // once along a row.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x + y) % 256, (x * 7 + 1) % 256, (255 - x) % 256));
        }
        // The one translucent pixel sits at (40, 1), in the middle of a row of opaque pixels.
        picture.setPixel(40, 1, qRgba(20, 30, 40, 128));
        const QImage whole = apply(picture);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Each pixel is copied out as a 1x1 picture and filtered alone. It must match its
                // value inside the whole picture bit for bit, with no tolerance.
                const QImage alone = apply(picture.copy(x, y, 1, 1));
                if (alone.pixel(0, 0) != whole.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 alone, %4 in the picture")
                                         .arg(x)
                                         .arg(y)
                                         .arg(alone.pixel(0, 0), 8, 16)
                                         .arg(whole.pixel(x, y), 8, 16)));
            }
        }
    }

    void hueFollowsFormula_data() {
        QTest::addColumn<float>("hue");
        QTest::addColumn<QSize>("size");
        QTest::newRow("none") << 0.0f << QSize(41, 13);
        // Turns of +1 and -1 move the hue half a turn forward and back, and after wrapping both
        // must land on the same hue.
        QTest::newRow("half turn forward") << 1.0f << QSize(41, 13);
        QTest::newRow("half turn back") << -1.0f << QSize(41, 13);
        QTest::newRow("quarter turn") << 0.5f << QSize(41, 13);
        QTest::newRow("odd back") << -0.37f << QSize(41, 13);
        QTest::newRow("odd forward") << 0.83f << QSize(41, 13);
        QTest::newRow("one pixel") << 0.2f << QSize(1, 1);
        QTest::newRow("wide") << -0.6f << QSize(5000, 1);
        QTest::newRow("tall") << 0.6f << QSize(1, 5000);
        QTest::newRow("several bands") << 0.7f << QSize(1024, 640);
    }
    void hueFollowsFormula() {
        QFETCH(float, hue);
        QFETCH(QSize, size);
        const QImage picture = mixedPicture(size.width(), size.height());
        const QImage expected =
            mapPixels(picture, [&](Channels in) { return hueReference(in, hue); });
        const QString difference =
            compareWithin(runFilter("HueAdjust", "Hue", hue, picture), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void blurFollowsFormula_data() {
        QTest::addColumn<float>("amount");
        QTest::addColumn<QSize>("size");
        // On 40x30 the steps are 0.08 and 0.06 of a pixel, so every sample interpolates between
        // neighbours.
        QTest::newRow("default, steps below a pixel") << 1.0f << QSize(40, 30);
        QTest::newRow("least") << 0.01f << QSize(13, 9);
        QTest::newRow("most, small picture") << 10.0f << QSize(40, 30);
        // 10 * 300 / 500 gives exactly 6 pixels across, while the vertical step is 10 * 7 / 500 =
        // 0.14.
        QTest::newRow("whole steps across") << 10.0f << QSize(300, 7);
        QTest::newRow("fractional steps") << 3.3f << QSize(517, 211);
        // The steps are 9 * 2000 / 500 = 36 pixels, so the outer samples reach up to 108 pixels
        // and pass the edges near both ends.
        QTest::newRow("reach beyond the edges") << 9.0f << QSize(2000, 3);
        // In a single pixel every sample clamps to that pixel, so the blur must return it
        // unchanged.
        QTest::newRow("one pixel") << 10.0f << QSize(1, 1);
        QTest::newRow("wide") << 7.5f << QSize(5000, 1);
        QTest::newRow("tall") << 7.5f << QSize(1, 5000);
        QTest::newRow("several bands") << 1.0f << QSize(900, 700);
        QTest::newRow("steps below a pixel") << 0.37f << QSize(77, 301);
    }
    // Also: the blur sums whole numbers, so the 512-bit path and the plain loops agree to the
    // bit (rows whose ends fall inside a vector included), and a flat picture stays flat.
    void blurFollowsFormula() {
        QFETCH(float, amount);
        QFETCH(QSize, size);
        const QImage picture = mixedPicture(size.width(), size.height());
        const QImage blurred = runFilter("BoxBlur", "BlurAmount", amount, picture);
        const QString difference = compareWithin(blurred, blurReference(picture, amount));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));

        // The first run took whichever path the environment variable chose. The second run forces
        // the other path, and the setting is then restored so that later tests run as configured.
        // The two results must match exactly.
        const bool portableRun = qgetenv("QUILLANE_PORTABLE_PIXELS") == "1";
        setPortablePixels(!portableRun);
        const QImage otherWay = runFilter("BoxBlur", "BlurAmount", amount, picture);
        setPortablePixels(portableRun);
        QCOMPARE(otherWay, blurred);

        // The weights total 16, so a flat colour averages to itself exactly. These colours include
        // white, an almost transparent pixel and a half-transparent one.
        for (const QRgb colour :
             {qRgba(255, 255, 255, 255), qRgba(1, 0, 1, 1), qRgba(90, 90, 30, 128)}) {
            QImage flat(size, QImage::Format_ARGB32_Premultiplied);
            flat.fill(colour);
            QCOMPARE(runFilter("BoxBlur", "BlurAmount", amount, flat), flat);
        }
    }

    void emptyInputGivesEmptyOutput_data() {
        QTest::addColumn<QString>("name");
        // One row for each registered filter name, so every filter is checked.
        for (const QString& name : TFilter::names())
            QTest::newRow(qPrintable(name)) << name;
    }
    void emptyInputGivesEmptyOutput() {
        QFETCH(QString, name);
        auto filter = TFilter::create(name);
        // A filter that has never been given an input must give a null output. After a null input,
        // outputInto must turn a filled target null.
        QVERIFY(filter->output().isNull());
        filter->setInput(QImage());
        QImage target = mixedPicture(4, 4);
        filter->outputInto(target);
        QVERIFY(target.isNull());
    }

    void otherFormatsAreReadAsPremultiplied() {
        const QImage picture = mixedPicture(23, 7);
        const QImage straight = picture.convertToFormat(QImage::Format_ARGB32);
        // Straight ARGB32 input is read as premultiplied. The result must come out premultiplied
        // and agree within one step with the result for the premultiplied original, allowing for
        // rounding in the conversion.
        const QImage result = runFilter("Contrast", "Contrast", 1.8f, straight);
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        const QString difference =
            compareWithin(result, runFilter("Contrast", "Contrast", 1.8f, picture));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The target's buffer is written in place only when no other picture shares it.
    void outputIntoReusesOnlyUnsharedBuffers() {
        const QImage picture = mixedPicture(64, 48);
        auto filter = TFilter::create("BoxBlur");
        filter->setInput(picture);
        const QImage expected = filter->output();

        // The target has the right size and format and no other owner. The green fill ensures a
        // stale pixel would show in the comparison.
        QImage target(picture.size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::green);
        const uchar* const buffer = target.constBits();
        filter->outputInto(target);
        QCOMPARE(target.constBits(), buffer);
        QCOMPARE(target, expected);

        // Once keeper shares target's data, outputInto must give target a buffer of its own and
        // leave keeper's pixels as they were.
        const QImage keeper = target; // target's buffer is now shared
        const QImage keptPixels = keeper.copy();
        filter->outputInto(target);
        QCOMPARE(keeper, keptPixels);
        QVERIFY(target.constBits() != keeper.constBits());
        QCOMPARE(target, expected);

        // A target of the wrong size still receives the full result at the input's size.
        QImage wrongSize(8, 8, QImage::Format_ARGB32_Premultiplied);
        filter->outputInto(wrongSize);
        QCOMPARE(wrongSize, expected);
    }

    // Writing the result over the picture that is also the input leaves the input intact.
    void outputIntoItsOwnInput() {
        // setInput shares the picture's data with the filter. Writing into the same picture must
        // not alter the stored input, and amount 10 makes sure the result differs from the
        // original.
        QImage picture = mixedPicture(64, 48);
        const QImage original = picture.copy();
        auto filter = TFilter::create("BoxBlur");
        filter->setValue("BlurAmount", 10.0f);
        filter->setInput(picture);
        filter->outputInto(picture);
        QCOMPARE(filter->input(), original);
        QCOMPARE(picture, filter->output());
        QVERIFY(picture != original);
    }
};

QTEST_GUILESS_MAIN(TestFilters)
#include "tst_filters.moc"
