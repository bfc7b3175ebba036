#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "desktop/CommandLine.h"
#include "desktop/FirstPicture.h"
#include "platform/core/FacilityError.h"
#include "platform/core/SessionBus.h"
#include "platform/ui/QtUi.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

namespace {

// --help and --version are answered before anything starts: no display is needed and no
// window or file is made.
int answerWithoutStarting(const quillane::CommandLine& line) {
    using Action = quillane::CommandLine::Action;
    const auto print = [](std::FILE* stream, const QString& text) {
        std::fputs(text.toLocal8Bit().constData(), stream);
    };
    switch (line.action) {
    case Action::Help:
        print(stdout, quillane::CommandLine::helpText());
        return 0;
    case Action::Version:
        print(stdout, quillane::CommandLine::versionText());
        return 0;
    case Action::Run:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QFile::decodeName(argv[i]);
    const quillane::CommandLine early = quillane::CommandLine::parse(rawArguments);
    if (const int result = answerWithoutStarting(early); result >= 0)
        return result;
    quillane::skipFutileSessionBusStart();
    quillane::decodeNamedPictureAhead(early); // decoded while the windows are made

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillane"));
    QApplication::setDesktopFileName(QStringLiteral("org.quillane.Quillane"));
    // Qt has taken its own options (-platform, -style...) out of the arguments by now.
    const quillane::CommandLine line = quillane::CommandLine::parse(app.arguments().mid(1));
    quillane::QtUi ui;
    try {
        quillane::createWindows(ui, line.plainArguments);
    } catch (const quillane::FacilityError& error) {
        ui.showError(nullptr, error.message());
        return 1;
    }
    // Closing the main window ends the program, whatever other windows are open.
    QObject::connect(quillane::Main1, &quillane::TMain1::closed, &app, &QApplication::quit);
    quillane::Main1->show();
    if (!line.openFile.isEmpty())
        quillane::openNamedPicture(line.openFile);
    const int result = app.exec();
    quillane::destroyWindows();
    return result;
}
