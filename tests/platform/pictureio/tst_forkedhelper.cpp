// The decoder helper started for the picture named at start-up, while the program still has one
// thread, is a copy of the program (nothing to load) and behaves as any helper: it answers the
// early request, the loader takes it over, it is held to its memory cap and ends with the
// program, and it yields to the program. The copy needs a single-threaded process, so the test runs
// itself with --child.
#include "PictureTestSupport.h"
#include "platform/pictureio/DecoderService.h"
#include "platform/pictureio/EarlyDecode.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace quillane;
using namespace quillane::testing;

namespace {

const QSize kCover(400, 400);

// As the program's main(): the early decode first, then the application and the loader.
int runChild(int argc, char** argv, const QString& picture) {
    beginEarlyDecode(picture, kCover);
    QCoreApplication application(argc, argv);
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    PictureLoader loader;
    const qint64 helper = loader.helperProcessId();
    if (helper <= 0 || loader.statistics().helpersStarted != 1)
        return fail("the loader did not take the early helper over");
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(helper)).symLinkTarget() !=
        QCoreApplication::applicationFilePath())
        return fail("the early helper is not a copy of the program");
    const QByteArray limits = fileContents(QStringLiteral("/proc/%1/limits").arg(helper));
    if (!limits.contains("Max address space") || limits.contains("Max address space unlimited"))
        return fail("the early helper has no memory cap");
    QSize fullSize;
    const QImage picture1 = loader.loadReduced(picture, kCover, fullSize);
    QFile file(picture);
    file.open(QIODevice::ReadOnly);
    QSize expectedFull;
    const QImage expected =
        decodePictureReduced(file, "jpg", kDefaultPixelBudget, kCover, expectedFull);
    if (picture1.isNull() || picture1 != expected || fullSize != expectedFull)
        return fail("the early answer is not the draft of the picture");
    if (getpriority(PRIO_PROCESS, id_t(helper)) !=
        std::min(getpriority(PRIO_PROCESS, 0) + kHelperNiceness, 19))
        return fail("the early helper does not yield to the program");
    if (loader.helperProcessId() != helper || loader.statistics().helpersStarted != 1)
        return fail("the early helper did not stay for the next picture");
    if (loader.load(picture) != decodePictureFile(picture, kDefaultPixelBudget))
        return fail("the early helper did not decode the whole picture");
    return 0;
}

} // namespace

class ForkedHelperTest : public QObject {
    Q_OBJECT
private slots:
    void earlyHelperIsACopyThatServes() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString picture = dir.filePath(QStringLiteral("named.jpg"));
        writePictureFile(photoPicture(1600, 1200), picture);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), picture});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        // The helper ended with the program that started it.
        QTRY_VERIFY_WITH_TIMEOUT(childProcesses().isEmpty(), 10000);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(1, argv, QString::fromLocal8Bit(argv[2]));
    QCoreApplication application(argc, argv);
    ForkedHelperTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forkedhelper.moc"
