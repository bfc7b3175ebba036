// One window at a time: the reference and the existence flag follow the window's life, and a
// window whose creation fails leaves neither behind.
#include "platform/core/FacilityError.h"
#include "platform/core/SingleWindow.h"

#include <QTest>
#include <QWidget>

using namespace quillane;

class SingleWindowTest : public QObject {
    Q_OBJECT
private slots:
    void createdOnceAndClearedWhenDestroyed() {
        QWidget* reference = nullptr;
        bool exists = false;
        int created = 0;
        auto create = [&] {
            ++created;
            return new QWidget;
        };
        QWidget& first = singleWindow(reference, exists, create);
        QCOMPARE(&singleWindow(reference, exists, create), &first);
        QCOMPARE(created, 1);
        QVERIFY(exists && reference == &first);
        delete &first;
        QVERIFY(!exists && !reference);
        QWidget& second = singleWindow(reference, exists, create);
        QCOMPARE(created, 2);
        QVERIFY(exists && reference == &second);
        delete &second;
    }

    // The window's constructor sets the reference before it fails, as windows do.
    void failedCreationLeavesNothingBehind() {
        QWidget* reference = nullptr;
        bool exists = false;
        QWidget placeholder;
        auto failing = [&]() -> QWidget* {
            reference = &placeholder; // set early, as a constructor does
            exists = true;
            throw FacilityError("cannot make the window");
        };
        QVERIFY_THROWS_EXCEPTION(FacilityError, singleWindow(reference, exists, failing));
        QVERIFY(!reference && !exists);
        QWidget& window = singleWindow(reference, exists, [] { return new QWidget; });
        QVERIFY(reference == &window && exists);
        delete &window;
        QVERIFY(!reference && !exists);
    }

    // A window that cleared its own reference on the way out still clears the flag.
    void windowClearingItsOwnReference() {
        QWidget* reference = nullptr;
        bool exists = false;
        QWidget& window = singleWindow(reference, exists, [] { return new QWidget; });
        reference = nullptr;
        delete &window;
        QVERIFY(!exists);
    }
};

QTEST_MAIN(SingleWindowTest)
#include "tst_singlewindow.moc"
