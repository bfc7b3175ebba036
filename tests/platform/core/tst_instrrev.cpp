// The 1-based position of the last occurrence of a character, that file names are split by.
#include "platform/core/InStrRev.h"

#include <QTest>

using namespace quillane;

class InStrRevTest : public QObject {
    Q_OBJECT
private slots:
    void inStrRev_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("middle") << "a\\b\\c" << 4;
        QTest::newRow("only at start") << "\\abc" << 1;
        QTest::newRow("none") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void inStrRev() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(InStrRev(text, u'\\'), expected);
    }
};

QTEST_MAIN(InStrRevTest)
#include "tst_instrrev.moc"
