// Applying style files and laying out the shipped ones: a file that cannot serve as a style
// leaves the style in force, and a style already in the folder is never replaced.
#include "FileContents.h"
#include "platform/style/DeferredPage.h"
#include "platform/style/ShippedStyles.h"
#include "platform/style/StyleManager.h"
#include "platform/style/StyleSheetFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

const QByteArray kInForce = "QPushButton { color: #102030; background-color: #f0f0f0; }\n";

} // namespace

class StyleManagerTest : public QObject {
    Q_OBJECT
private slots:
    void init() { setStyleInForce(QString::fromLatin1(kInForce)); }

    void appliesAStyleFileToTheWholeApplication() {
        QTemporaryDir folder;
        const QString path = folder.filePath("Dark.style");
        QVERIFY(writeFileContents(path, shippedStyle("Dark.style")));
        QPushButton button("OK");
        button.show();
        QVERIFY(applyStyleFile(path));
        QCOMPARE(styleInForce(), QString::fromUtf8(shippedStyle("Dark.style")));
        // The sheet reaches the widgets: Dark's buttons are dark grey behind light text.
        const QImage face = button.grab().toImage();
        QVERIFY(qGray(face.pixel(face.width() / 2, 3)) < 90);
    }

    // Every window wears the style, those opened later too, except one with a sheet of its own.
    void everyWindowWearsTheStyleButOneWithItsOwnSheet() {
        QTemporaryDir folder;
        const QString dark = folder.filePath("Dark.style");
        QVERIFY(writeFileContents(dark, shippedStyle("Dark.style")));
        QPushButton shown("Shown"), later("Later"), own("Own");
        const QString ownSheet = "QPushButton { color: #000000; background-color: #ffffff; }";
        own.setStyleSheet(ownSheet);
        shown.show();
        own.show();
        QVERIFY(applyStyleFile(dark));
        // Qt's polish of a new window at the next turn of the loop: a hidden one is left for
        // its first showing, which may never come.
        QCoreApplication::processEvents();
        QVERIFY(later.styleSheet().isEmpty());
        later.show();
        for (QPushButton* button : {&shown, &later})
            QCOMPARE(button->styleSheet(), QString::fromUtf8(shippedStyle("Dark.style")));
        QCOMPARE(own.styleSheet(), ownSheet);
        setStyleInForce(QString());
        QVERIFY(shown.styleSheet().isEmpty());
        QCOMPARE(own.styleSheet(), ownSheet);
    }

    // Controls kept out of their window until their page is shown are never dressed on their
    // own: they take the window's style when they join it and follow later changes with it.
    void deferredControlsWearTheirWindowsStyle() {
        QTemporaryDir folder;
        const QString dark = folder.filePath("Dark.style");
        QVERIFY(writeFileContents(dark, shippedStyle("Dark.style")));
        QTabWidget window;
        auto* page = new QWidget;
        window.addTab(new QWidget, "First");
        window.addTab(page, "Later");
        auto* button = new QPushButton("Later");
        new DeferredPage(page, button);
        window.show();
        QVERIFY(applyStyleFile(dark));
        button->ensurePolished();
        QVERIFY(!button->isVisible());
        window.setCurrentWidget(page);
        QCOMPARE(button->parentWidget(), page);
        QVERIFY(button->isVisible());
        QVERIFY(button->styleSheet().isEmpty());
        auto faceGray = [button] {
            const QImage face = button->grab().toImage();
            return qGray(face.pixel(face.width() / 2, 3));
        };
        QVERIFY(faceGray() < 90);
        setStyleInForce(QString::fromLatin1(kInForce));
        QVERIFY(faceGray() > 200);
    }

    void unusableFileLeavesTheStyleInForce_data() {
        QTest::addColumn<QByteArray>("content");
        const QByteArray air = shippedStyle("Air.Style");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only a comment") << QByteArray("/* nothing yet */\n");
        QTest::newRow("truncated") << air.left(air.indexOf("QPushButton {") + 40);
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary += char(i * 37 % 256);
        QTest::newRow("binary") << binary;
        QTest::newRow("no sheet") << QByteArray("Just some words, not a style.\n");
        // Valid rules, but far too many of them: not even read.
        QByteArray enormous;
        const QByteArray rule = "QLabel#Label1 { color: #123456; background-color: #fedcba; }\n";
        enormous.reserve(10 * 1024 * 1024 + rule.size());
        while (enormous.size() < 10 * 1024 * 1024)
            enormous += rule;
        QTest::newRow("enormous") << enormous;
    }

    void unusableFileLeavesTheStyleInForce() {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        const QString path = folder.filePath("Bad.Style");
        QVERIFY(writeFileContents(path, content));
        QVERIFY(!applyStyleFile(path));
        QCOMPARE(styleInForce(), QString::fromLatin1(kInForce));
    }

    // Verdicts on sheets already read are remembered by their text: a file that was a good
    // style and has since been spoiled in place is refused.
    void fileSpoiledAfterUseIsRefused() {
        QTemporaryDir folder;
        const QString path = folder.filePath("Air.Style");
        const QByteArray air = shippedStyle("Air.Style");
        QVERIFY(writeFileContents(path, air));
        QVERIFY(applyStyleFile(path));
        setStyleInForce(QString::fromLatin1(kInForce));
        QVERIFY(writeFileContents(path, air.left(air.indexOf("QPushButton {") + 40)));
        QVERIFY(!applyStyleFile(path));
        QCOMPARE(styleInForce(), QString::fromLatin1(kInForce));
        QVERIFY(writeFileContents(path, air));
        QVERIFY(applyStyleFile(path));
    }

    void missingFileOrFolderLeavesTheStyleInForce() {
        QTemporaryDir folder;
        QVERIFY(!applyStyleFile(folder.filePath("Missing.Style")));
        QVERIFY(QDir(folder.path()).mkdir("Folder.Style"));
        QVERIFY(!applyStyleFile(folder.filePath("Folder.Style")));
        QCOMPARE(styleInForce(), QString::fromLatin1(kInForce));
    }

    void everyShippedStyleIsAccepted() {
        for (const QString& name : shippedStyleNames())
            QVERIFY2(isUsableStyleSheet(QString::fromUtf8(shippedStyle(name))), qPrintable(name));
    }

    void installsTheMissingStylesOnly() {
        QTemporaryDir folder;
        const QString edited = folder.filePath("Dark.style");
        QVERIFY(writeFileContents(edited, "QWidget { color: black; background-color: white; }"));
        // A dangling link stays as it is: writing through it would make a file elsewhere.
        const QString link = folder.filePath("Jet.Style");
        QVERIFY(QFile::link(folder.filePath("nowhere/Jet.Style"), link));

        const QStringList names = shippedStyleNames();
        QCOMPARE(names.size(), 25);
        QCOMPARE(installMissingStyles(folder.path()), 23);
        QCOMPARE(fileContents(edited),
                 QByteArray("QWidget { color: black; background-color: white; }"));
        QVERIFY(QFileInfo(link).isSymLink() && !QFileInfo(link).exists());
        for (const QString& name : names) {
            if (name == "Dark.style" || name == "Jet.Style")
                continue;
            const QString path = folder.filePath(name);
            QCOMPARE(fileContents(path), shippedStyle(name));
            QVERIFY(QFileInfo(path).permissions() & QFile::WriteOwner); // the user may edit it
        }
        QCOMPARE(installMissingStyles(folder.path()), 0);
    }

    void installingWhereNothingCanBeWrittenIsSilent() {
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath("Styles");
        QVERIFY(writeFileContents(notAFolder, "a file"));
        QCOMPARE(installMissingStyles(notAFolder), 0);
        QCOMPARE(installMissingStyles(folder.filePath("missing/Styles")), 0);
    }
};

QTEST_MAIN(StyleManagerTest)
#include "tst_style_manager.moc"
