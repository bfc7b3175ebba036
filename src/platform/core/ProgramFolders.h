#pragma once

#include "platform/core/FacilityError.h"

#include <QDir>
#include <QString>

namespace quillane {

// Where the program keeps its files, fixed at start-up: everything lives under the working
// folder of that moment. Paths are joined by plain concatenation with the platform's separator.
struct ProgramFolders {
    QString ROOTPATH;   // working folder at start-up: tables and sub-folders live here
    QString FILE_DELIM; // separator between ROOTPATH and a file name
    QChar FILE_DELIM2;  // separator whose last occurrence splits off a file name
    QString STYLE_PATH; // folder of the style files, ending in the separator

    static ProgramFolders at(const QString& root) {
        const QString delimiter = QDir::separator();
        return {root, delimiter, QDir::separator(),
                root + delimiter + QStringLiteral("Styles") + delimiter};
    }
    // Makes the folder `name` in the working folder when it is missing; throws FacilityError
    // when it cannot.
    void makeFolder(const QString& name) const {
        const QString path = file(name);
        if (!QDir(path).exists() && !QDir().mkdir(path))
            throw FacilityError(QStringLiteral("Cannot create directory %1.").arg(path));
    }
    // A file directly in the working folder.
    QString file(const QString& name) const { return ROOTPATH + FILE_DELIM + name; }
};

} // namespace quillane
