/*
 * Turns the argument list into a CommandLine in one pass, in order. Options set the action or the
 * file to open, and everything else is collected as plain arguments. The help and version texts
 * are fixed strings; the version is put together at compile time.
 */
#include "desktop/CommandLine.h"

namespace quillane {

CommandLine CommandLine::parse(const QStringList& arguments) {
    CommandLine line;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnd) {
            // After "--", even "--help" or "--open" is kept as a plain argument.
            line.plainArguments << argument;
        } else if (argument == u"--") {
            optionsEnd = true;
        } else if (argument == u"--help" || argument == u"-h") {
            // Help wins whatever the order: "--version --help" and "--help --version" both give
            // Help.
            line.action = Action::Help; // help wins over the version
        } else if (argument == u"--version") {
            if (line.action != Action::Help)
                line.action = Action::Version;
        } else if (argument == u"--open") {
            // A launcher that has no file to give drops the name and leaves "--open" alone:
            // the program then just starts.
            if (i + 1 < arguments.size())
                line.openFile = arguments[++i];
        } else if (argument.startsWith(u"--open=")) {
            // 7 is the length of "--open=". A bare "--open=" gives an empty openFile, which
            // decodeNamedPictureAhead ignores.
            line.openFile = argument.mid(7);
        } else {
            // Unknown options such as "-x" are kept as plain arguments rather than rejected.
            line.plainArguments << argument;
        }
    }
    return line;
}

QString CommandLine::helpText() {
    return QStringLiteral(
        "Usage: quillane [--open FILE] [PICTURE]\n"
        "Shows and edits pictures (bmp, ico, jpg, jpeg, png, gif, tif, wmp).\n"
        "\n"
        "  --open FILE  show FILE as the Open command does: caption, thumbnail and history\n"
        "  --help       show this help and stop\n"
        "  --version    show the version and stop\n"
        "\n"
        "A plain PICTURE argument is shown at start-up while the favourites list is empty.\n"
        "Quillane keeps its options, favourites, history and styles in the folder it is\n"
        "started from.\n"
        "In the window, Left and Right (or Page Up and Page Down) show the previous and next\n"
        "picture of the shown picture's folder, Home and End the first and the last.\n");
}

QString CommandLine::versionText() {
    // QUILLANE_VERSION must expand to a string literal for this concatenation to compile.
    return QStringLiteral("Quillane " QUILLANE_VERSION "\n");
}

} // namespace quillane
