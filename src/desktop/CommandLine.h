#pragma once

#include <QString>
#include <QStringList>

namespace quillane {

// The program's command line: "--help", "--version" and "--open FILE" (or "--open=FILE");
// after "--" every argument is plain. Every other argument is plain and kept in order, so
// that the last one becomes the start-up argument as before. "--open" without a file (what a
// launcher leaves when it has none to give) just starts the program.
struct CommandLine {
    enum class Action {
        Run,     // start the program
        Help,    // print the help text and stop
        Version, // print the version and stop
    };
    Action action = Action::Run;
    QString openFile; // shown as the Open command shows a file, once the window is up
    QStringList plainArguments;

    // `arguments` without the program's own path.
    static CommandLine parse(const QStringList& arguments);
    static QString helpText();
    static QString versionText();
};

} // namespace quillane
