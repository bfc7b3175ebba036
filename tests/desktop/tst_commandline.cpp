// The command line: what each form of it asks for, and --help and --version answered by the
// real program without a display, without a window and without a file made.
#include "desktop/CommandLine.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;

using Action = CommandLine::Action;

// Two table-driven checks: parse feeds argument lists to CommandLine::parse and compares the
// action, the open file and the plain arguments, while answersWithoutStarting runs the built
// program itself and reads what it prints.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is one argument list and the result it must give. Unknown options stay plain
    // arguments, --open takes the next argument whatever it is, a bare trailing --open leaves the
    // file empty, a later --open replaces an earlier one, and after -- nothing is an option.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("openFile");
        QTest::addColumn<QStringList>("plain");

        // Action values are stored as ints so the column type is plain int; parse casts
        // line.action back the same way before comparing.
        const int run = int(Action::Run), help = int(Action::Help), version = int(Action::Version);
        QTest::newRow("nothing") << QStringList{} << run << "" << QStringList{};
        QTest::newRow("plain arguments kept in order")
            << QStringList{"a.jpg", "b.png"} << run << "" << QStringList{"a.jpg", "b.png"};
        QTest::newRow("unknown option is a plain argument")
            << QStringList{"--fullscreen", "-x"} << run << "" << QStringList{"--fullscreen", "-x"};
        QTest::newRow("open") << QStringList{"--open", "/p/x.jpg"} << run << "/p/x.jpg"
                              << QStringList{};
        QTest::newRow("open with equals")
            << QStringList{"--open=/p/x y.jpg"} << run << "/p/x y.jpg" << QStringList{};
        QTest::newRow("open and plain") << QStringList{"a.jpg", "--open", "b.jpg", "c.jpg"} << run
                                        << "b.jpg" << QStringList{"a.jpg", "c.jpg"};
        QTest::newRow("open takes the next argument whatever it is")
            << QStringList{"--open", "--help"} << run << "--help" << QStringList{};
        QTest::newRow("open without a file, as a launcher leaves it")
            << QStringList{"--open"} << run << "" << QStringList{};
        QTest::newRow("last open wins")
            << QStringList{"--open", "a.jpg", "--open=b.jpg"} << run << "b.jpg" << QStringList{};
        QTest::newRow("help") << QStringList{"--help"} << help << "" << QStringList{};
        // Help does not throw the other arguments away: "x.jpg" still reaches plainArguments
        // beside the Help action.
        QTest::newRow("short help")
            << QStringList{"x.jpg", "-h"} << help << "" << QStringList{"x.jpg"};
        QTest::newRow("version") << QStringList{"--version"} << version << "" << QStringList{};
        QTest::newRow("help wins over version")
            << QStringList{"--help", "--version"} << help << "" << QStringList{};
        QTest::newRow("after -- everything is plain")
            << QStringList{"--", "--version", "--open"} << run << ""
            << QStringList{"--version", "--open"};
    }
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, openFile);
        QFETCH(QStringList, plain);
        // The rows carry no program name, so parse gets the arguments alone, without argv[0].
        const CommandLine line = CommandLine::parse(arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.openFile, openFile);
        QCOMPARE(line.plainArguments, plain);
    }

    // The real program, with no display at all: a GUI start would fail there.
    void answersWithoutStarting_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version") << QStringList{"--version"} << "Quillane 0.1\n";
        QTest::newRow("help") << QStringList{"--help"} << "Usage: quillane";
        QTest::newRow("help among pictures")
            << QStringList{"a.jpg", "-h", "b.jpg"} << "Usage: quillane";
    }
    void answersWithoutStarting() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With both display variables gone and the platform forced to xcb, any attempt to bring up
        // the GUI has nothing to connect to, so a zero exit shows the answer came before any
        // window.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(environment);
        // The working directory is a fresh empty folder, so the last check can tell whether the
        // program created anything on start.
        program.setWorkingDirectory(folder.path());
        program.start(QUILLANE_PROGRAM, arguments);
        // A hang fails after 20 seconds instead of stalling the run.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        // Only the start is matched: "Usage: quillane" is a prefix of the help text, while the
        // version row needs its whole first line, newline included. The full output is printed on
        // failure.
        QVERIFY2(output.startsWith(expected), qPrintable(output));
        // Standard error must stay empty, so even a warning printed on the way out fails the row.
        QCOMPARE(program.readAllStandardError(), QByteArray());
        // No Styles or Bmps folder, no table: nothing was started.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

// The test process itself needs no display: only QCoreApplication is created here.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
