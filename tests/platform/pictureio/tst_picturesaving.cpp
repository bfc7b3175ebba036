// Saving a picture never destroys an existing file: failures leave the old file as it was,
// success replaces it whole.
#include "FileSizeLimit.h"
#include "PictureTestSupport.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace quillane;
using namespace quillane::testing;

namespace {

const QByteArray kOldContent = "the old file, which must survive a failed save";

} // namespace

class PictureSavingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    static void expectSaveError(const QImage& picture, const QString& file) {
        try {
            writePictureFile(picture, file);
            QFAIL("the save succeeded");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(), QStringLiteral("Saving bitmap failed (%1).").arg(file));
        }
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // A disk that fills up while the picture is written: the save is reported as failed, the
    // old file is untouched, no temporary file stays behind, and once there is room again the
    // same save succeeds.
    void fullDiskLeavesOldFileAndNoTemporary() {
        const QString file = path("photo.png");
        QVERIFY(writeFileContents(file, kOldContent));
        const QImage picture = photoPicture(600, 400); // far more than the room left
        {
            const quillane::test::FileSizeLimit full(4096);
            QVERIFY(full.active());
            expectSaveError(picture, file);
        }
        QCOMPARE(quillane::test::fileContents(file), kOldContent);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"photo.png"});
        writePictureFile(picture, file);
        QCOMPARE(QImage(file).size(), QSize(600, 400));
    }

    void failureLeavesOldFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QImage>("picture");
        const QImage photo = photoPicture(40, 30);
        QTest::newRow("unknown extension") << "picture.xyz" << photo;
        QTest::newRow("no extension") << "picture" << photo;
        QTest::newRow("upper-case unknown") << "picture.PSD" << photo;
        QTest::newRow("empty picture") << "picture.png" << QImage();
        // The encoder refuses the picture once the temporary file exists.
        QTest::newRow("gif encoder refuses 70000 wide")
            << "wide.gif" << QImage(70000, 1, QImage::Format_ARGB32_Premultiplied);
    }
    void failureLeavesOldFile() {
        QFETCH(QString, name);
        QFETCH(QImage, picture);
        const QString file = path(name);
        QVERIFY(writeFileContents(file, kOldContent));
        const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);
        expectSaveError(picture, file);
        QCOMPARE(fileContents(file), kOldContent);
        // and no temporary file is left beside it
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }

    void folderCannotBeWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "no such folder/picture.png";
        QTest::newRow("folder is a file") << "plain.txt/picture.png";
        QTest::newRow("target is a folder") << "folder.png";
        QTest::newRow("system folder") << "/proc/quillane-picture.png";
    }
    void folderCannotBeWritten() {
        QFETCH(QString, name);
        QVERIFY(writeFileContents(path(QStringLiteral("plain.txt")), kOldContent));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.png")));
        const QString file = name.startsWith(u'/') ? name : path(name);
        expectSaveError(photoPicture(20, 10), file);
        QCOMPARE(fileContents(path(QStringLiteral("plain.txt"))), kOldContent);
        QVERIFY(QFileInfo(path(QStringLiteral("folder.png"))).isDir());
    }

    void readOnlyFolder() {
        const QString folder = path(QStringLiteral("locked"));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
        const QString file = folder + QStringLiteral("/picture.jpg");
        QVERIFY(writeFileContents(file, kOldContent));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const bool bypassed = QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
        if (!bypassed)
            expectSaveError(photoPicture(20, 10), file);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (bypassed)
            QSKIP("running with rights that ignore folder permissions");
        QCOMPARE(fileContents(file), kOldContent);
    }

    // On Linux the target can be replaced while a reader holds it open: the reader keeps the
    // complete old content, the name gives the complete new picture, never a mix or a cut.
    void targetOpenElsewhere() {
        const QString file = path(QStringLiteral("shown.png"));
        writePictureFile(photoPicture(64, 48, 1), file);
        const QByteArray old = fileContents(file);
        QFile reader(file);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QCOMPARE(reader.read(10), old.left(10));

        const QImage replacement = photoPicture(80, 60, 2);
        writePictureFile(replacement, file);
        QCOMPARE(reader.readAll(), old.mid(10));
        PictureLoader loader;
        QCOMPARE(maxChannelDifference(loader.load(file), replacement), 0);
    }

    // The encoder follows the extension in any letter case.
    void upperCaseExtension() {
        const QString file = path(QStringLiteral("HOLIDAY.JPG"));
        writePictureFile(photoPicture(32, 24), file);
        PictureLoader loader;
        QVERIFY(psnr(loader.load(file), photoPicture(32, 24)) > 30);
        QCOMPARE(fileContents(file).left(2), QByteArray("\xff\xd8"));
    }

    // The new file gets the usual permissions; a replaced file keeps its own.
    void permissions() {
        const mode_t previous = umask(022);
        const QString fresh = path(QStringLiteral("fresh.bmp"));
        writePictureFile(photoPicture(8, 8), fresh);
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(fresh).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0644));

        const QString kept = path(QStringLiteral("kept.bmp"));
        QVERIFY(writeFileContents(kept, kOldContent));
        QCOMPARE(chmod(QFile::encodeName(kept).constData(), 0640), 0);
        writePictureFile(photoPicture(8, 8), kept);
        QCOMPARE(stat(QFile::encodeName(kept).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0640));
        umask(previous);
    }

    // Saving through a symbolic link replaces the file it points to and keeps the link.
    void throughSymbolicLink() {
        const QString target = path(QStringLiteral("real.png"));
        const QString link = path(QStringLiteral("link.png"));
        QVERIFY(writeFileContents(target, kOldContent));
        QVERIFY(QFile::link(target, link));
        const QImage picture = fewColourPicture(12, 9);
        writePictureFile(picture, link);
        QVERIFY(QFileInfo(link).isSymLink());
        PictureLoader loader;
        QCOMPARE(maxChannelDifference(loader.load(target), picture), 0);
    }
};

QTEST_GUILESS_MAIN(PictureSavingTest)
#include "tst_picturesaving.moc"
