// The shipped window styles: one per name of the options window's list, each a sheet Qt
// accepts, readable (WCAG AA contrast for normal text) and styling every kind of widget.
//
// Convention of the style files: the first rule is `QWidget { ... }` with the main text
// colour and background; every rule that puts text on a background of its own sets both
// `color` and `background-color`, so each such pair is checked here.
#include "ExpectedStyleNames.h"
#include "platform/style/ShippedStyles.h"
#include "platform/style/StyleSheetFile.h"

#include <QColor>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace quillane;
using namespace quillane::test;

namespace {

struct Rule {
    QString selector;
    QHash<QString, QString> declarations;
};

// Splits a sheet without nested blocks into its rules, comments dropped.
QList<Rule> rules(QString sheet) {
    sheet.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                    QRegularExpression::DotMatchesEverythingOption));
    QList<Rule> result;
    for (const QString& block : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const qsizetype open = block.indexOf(QLatin1Char('{'));
        if (open < 0)
            continue;
        Rule rule{block.left(open).simplified(), {}};
        for (const QString& declaration : block.mid(open + 1).split(QLatin1Char(';'))) {
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            if (colon > 0)
                rule.declarations.insert(declaration.left(colon).trimmed(),
                                         declaration.mid(colon + 1).simplified());
        }
        result << rule;
    }
    return result;
}

// The colours of a solid colour or of every stop of a gradient; empty when unreadable.
QList<QColor> colours(const QString& value) {
    if (!value.startsWith(QLatin1String("q"))) {
        const QColor colour = QColor::fromString(value);
        return colour.isValid() ? QList<QColor>{colour} : QList<QColor>{};
    }
    QList<QColor> stops;
    static const QRegularExpression stop(QStringLiteral("stop:\\s*[0-9.]+\\s+([^,)]+)"));
    for (auto it = stop.globalMatch(value); it.hasNext();) {
        const QColor colour = QColor::fromString(it.next().captured(1).trimmed());
        if (!colour.isValid())
            return {};
        stops << colour;
    }
    return stops;
}

double luminance(const QColor& colour) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lowest contrast of text `foreground` over any colour of `background` ("" when fine),
// or what could not be read.
QString contrastProblem(const QString& what, const QString& foreground, const QString& background) {
    const QList<QColor> text = colours(foreground);
    const QList<QColor> behind = colours(background);
    if (text.size() != 1 || behind.isEmpty())
        return QStringLiteral("%1: unreadable colours '%2' on '%3'")
            .arg(what, foreground, background);
    for (const QColor& colour : behind) {
        if (colour.alpha() == 0)
            continue; // transparent: the text stands on what lies behind
        const double ratio = contrast(text.first(), colour);
        if (ratio < 4.5)
            return QStringLiteral("%1: %2 on %3 is %4:1")
                .arg(what, foreground, colour.name())
                .arg(ratio, 0, 'f', 2);
    }
    return {};
}

} // namespace

class StyleFilesTest : public QObject {
    Q_OBJECT
private slots:
    void oneShippedFilePerListedName() {
        QStringList expected = kStyleNames;
        expected.sort();
        QCOMPARE(shippedStyleNames(), expected);
    }

    void style_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : kStyleNames)
            QTest::newRow(qPrintable(name)) << name;
    }

    // Qt takes the sheet whole, and its first rule gives the main colours.
    void style() {
        QFETCH(QString, name);
        const QString sheet = QString::fromUtf8(shippedStyle(name));
        QVERIFY(isUsableStyleSheet(sheet));
        const QList<Rule> all = rules(sheet);
        QVERIFY(!all.isEmpty());
        const Rule& main = all.first();
        QCOMPARE(main.selector, QString("QWidget"));
        QVERIFY(main.declarations.contains("color"));
        QVERIFY(main.declarations.contains("background-color"));
        QVERIFY(main.declarations.contains("selection-color"));
        QVERIFY(main.declarations.contains("selection-background-color"));

        QStringList problems;
        for (const Rule& rule : all) {
            // Disabled text need not stand out (WCAG leaves inactive controls out).
            if (rule.selector.contains(QLatin1String(":disabled")))
                continue;
            const auto& d = rule.declarations;
            if (d.contains("color") && d.contains("background-color"))
                problems << contrastProblem(rule.selector, d["color"], d["background-color"]);
            if (d.contains("selection-color") && d.contains("selection-background-color"))
                problems << contrastProblem(rule.selector + " selection", d["selection-color"],
                                            d["selection-background-color"]);
        }
        problems.removeAll(QString());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));

        // Every kind of widget the windows show has its look, in every state that matters.
        QString selectors;
        for (const Rule& rule : all)
            selectors += rule.selector + QLatin1Char('\n');
        for (const char* wanted : {"QPushButton",
                                   "QPushButton:hover",
                                   "QPushButton:pressed",
                                   "QPushButton:disabled",
                                   "QPushButton:focus",
                                   "QSlider::groove:horizontal",
                                   "QSlider::handle:horizontal",
                                   "QTabBar::tab",
                                   "QTabBar::tab:bottom",
                                   "QTabBar::tab:selected",
                                   "QTabWidget::pane",
                                   "QAbstractItemView",
                                   "QHeaderView::section",
                                   "QComboBox",
                                   "QLineEdit",
                                   "QTextEdit",
                                   "QPlainTextEdit",
                                   "QScrollBar:vertical",
                                   "QScrollBar::handle",
                                   "QMenu",
                                   "QMenu::item:selected",
                                   "QDialog",
                                   "QMessageBox",
                                   "QToolTip"}) {
            const QRegularExpression selector(
                QStringLiteral("(^|[\\s,])%1(,|\\n|$)").arg(QRegularExpression::escape(wanted)));
            QVERIFY2(selectors.contains(selector), wanted);
        }
    }
};

QTEST_MAIN(StyleFilesTest)
#include "tst_style_files.moc"
