/*
 * Renames a damaged table file to the first free numbered ".damaged" name and takes its journal
 * along. It then flushes the folder so the rename survives a crash. syncFolder is also called on
 * its own after other renames.
 */
#include "platform/table/DamagedFile.h"

#include "platform/core/FacilityError.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace quillane {

namespace {

constexpr int kMaxNumbered = 10000;
const QString kJournal = QStringLiteral("-journal");

} // namespace

QString moveDamagedAside(const QString& path) {
    for (int number = 0; number <= kMaxNumbered; ++number) {
        QString target = path + QStringLiteral(".damaged");
        if (number > 0)
            target += u'.' + QString::number(number);
        // A name counts as taken when either it or its journal exists, so the moved journal never
        // lands on another one.
        if (QFileInfo::exists(target) || QFileInfo::exists(target + kJournal))
            continue;
        // QFile::rename never replaces an existing file, so a name taken meanwhile is skipped.
        if (!QFile::rename(path, target)) {
            // If the rename failed but the target now exists, another process took the name, so
            // the next number is tried. Any other failure means the file cannot be moved.
            if (QFileInfo::exists(target))
                continue;
            throw FacilityError(QStringLiteral("Cannot move the damaged file \"%1\" aside.")
                                    .arg(QFileInfo(path).fileName()));
        }
        if (QFileInfo::exists(path + kJournal))
            QFile::rename(path + kJournal, target + kJournal);
        syncFolder(QFileInfo(path).absolutePath());
        return target;
    }
    throw FacilityError(QStringLiteral("Cannot move the damaged file \"%1\" aside: too many "
                                       "damaged copies.")
                            .arg(QFileInfo(path).fileName()));
}

void syncFolder(const QString& folder) {
    // A folder that cannot be opened is simply not flushed; no error is reported.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace quillane
