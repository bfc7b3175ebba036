// The files that fit the program into a desktop: the launcher entry and the AppStream
// metadata pass their validators, both name the MIME type of every readable extension, the
// Windows Media Photo type is defined for .wmp, and the icon draws.
#include <QFile>
#include <QIcon>
#include <QMimeDatabase>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// QUILLANE_DATA_FOLDER is supplied when the test is built. kId is the shared base name of the
// .desktop, .metainfo.xml and .svg files.
const QString kData = QStringLiteral(QUILLANE_DATA_FOLDER);
const QString kId = QStringLiteral("org.quillane.Quillane");

// Runs a validator; answers its exit code and output.
std::pair<int, QString> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Standard error is merged into the output, so warnings written there count toward the
    // empty-output check in validatorsAccept.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // This also returns -1 when the validator cannot be started at all, so the failure message
    // says so instead of showing an empty output.
    if (!process.waitForFinished(30000))
        return {-1, "did not finish"};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// Only the first line starting with "MimeType=" is used. A missing file or a missing line gives an
// empty list, so every listing check then fails instead of crashing.
QStringList desktopMimeTypes() {
    QFile entry(kData + "/" + kId + ".desktop");
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

// The text, or else the attribute `attribute`, of every element named `name` in the file.
QStringList xmlValues(const QString& path, const QString& name, const QString& attribute = {}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList values;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        // readElementText consumes the element up to its end tag. A parse error also ends the
        // loop, because atEnd is true after an error, leaving the values read so far.
        if (reader.isStartElement() && reader.name() == name)
            values << (attribute.isEmpty() ? reader.readElementText()
                                           : reader.attributes().value(attribute).toString());
    }
    return values;
}

} // namespace

class DesktopFilesTest : public QObject {
    Q_OBJECT
private slots:
    void validatorsAccept() {
        const auto [desktopCode, desktopOutput] =
            run("desktop-file-validate", {kData + "/" + kId + ".desktop"});
        // desktop-file-validate must exit 0 and print nothing, so hints fail the test too.
        // appstreamcli only needs exit code 0, and --no-net keeps it offline.
        QVERIFY2(desktopCode == 0 && desktopOutput.trimmed().isEmpty(), qPrintable(desktopOutput));
        const auto [appstreamCode, appstreamOutput] =
            run("appstreamcli", {"validate", "--no-net", kData + "/" + kId + ".metainfo.xml"});
        QVERIFY2(appstreamCode == 0, qPrintable(appstreamOutput));
    }

    void everyReadableExtensionHasItsType_data() {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {"bmp", "ico", "jpg", "jpeg", "png", "gif", "tif", "tiff",
                                      "webp", "avif", "heic", "heif", "jxl", "dng", "cr2", "cr3",
                                      "nef", "arw", "raf", "orf", "rw2"})
            QTest::newRow(extension) << extension;
    }
    void everyReadableExtensionHasItsType() {
        QFETCH(QString, extension);
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile("picture." + extension, QMimeDatabase::MatchExtension);
        QStringList names = type.aliases();
        names << type.name();
        const QStringList listed = desktopMimeTypes();
        QVERIFY2(std::any_of(names.begin(), names.end(),
                             [&](const QString& name) { return listed.contains(name); }),
                 qPrintable(names.join(", ")));
    }

    void windowsMediaPhotoIsDefinedAndListed() {
        QVERIFY(desktopMimeTypes().contains("image/vnd.ms-photo"));
        const QString definition = kData + "/quillane-jpegxr.xml";
        // Exactly one mime-type element, and its type attribute is image/vnd.ms-photo.
        QCOMPARE(xmlValues(definition, "mime-type", "type"), QStringList{"image/vnd.ms-photo"});
        QVERIFY(xmlValues(definition, "glob", "pattern").contains("*.wmp"));
    }

    void metadataNamesTheSameTypes() {
        // The lists are compared as wholes, so the metadata must name the same types, in the same
        // order and count, as the launcher entry.
        QCOMPARE(xmlValues(kData + "/" + kId + ".metainfo.xml", "mediatype"), desktopMimeTypes());
    }

    void iconDraws() {
        const QIcon icon(kData + "/" + kId + ".svg");
        const QImage drawn = icon.pixmap(64, 64).toImage();
        // An icon that failed to load gives a null pixmap, so this size check already catches a
        // missing or unreadable SVG.
        QCOMPARE(drawn.size(), QSize(64, 64));
        QVERIFY(drawn.pixelColor(32, 40).alpha() > 0); // the picture is drawn
        QCOMPARE(drawn.pixelColor(2, 2).alpha(), 0);   // around it, nothing
    }
};

// QTEST_MAIN rather than the GUI-less form, since drawing a QIcon into a pixmap needs a
// QGuiApplication.
QTEST_MAIN(DesktopFilesTest)
#include "tst_desktopfiles.moc"
