/*
 * Lists the readable picture files of one folder in natural name order, and keeps the last
 * folder's list until forget() or a request for another folder. neighbour() finds the picture
 * before or after a path by binary search over that list. The search only works because the list
 * was sorted with the same lessThan.
 */
#include "desktop/FolderPictures.h"
#include "platform/pictureio/PictureFormats.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace quillane {

namespace {

// Runs of digits compare by their value, everything else character by character with
// letter case folded; names equal so far ("a.jpg", "A.jpg", "01", "1") still get one fixed
// order from their plain text.
int naturalCompare(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            // Leading zeros aside, a longer run is a larger number; equal lengths compare as text.
            qsizetype startA = i, startB = j;
            // At least one digit is always kept, so "000" compares as "0". For example, "img9" and
            // "img10" have runs of lengths 1 and 2, so img9 comes first.
            while (startA + 1 < endA && a[startA] == u'0')
                ++startA;
            while (startB + 1 < endB && b[startB] == u'0')
                ++startB;
            const qsizetype lengthA = endA - startA, lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            if (const int order = QStringView(a)
                                      .mid(startA, lengthA)
                                      .compare(QStringView(b).mid(startB, lengthB));
                order != 0)
                return order;
            // Equal runs such as "007" and "7" are skipped as equal, and the comparison goes on
            // after them.
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a[i].toCaseFolded(), y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter comes first, so "a" sorts before "ab".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Reached only when the names matched with case folded and digit runs equal. The
    // case-sensitive compare then orders "A.jpg" before "a.jpg".
    return a.compare(b);
}

} // namespace

bool FolderPictures::lessThan(const QString& a, const QString& b) {
    // Only file names are compared; a path's folder plays no part.
    return naturalCompare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
}

void FolderPictures::forget() {
    m_known = false;
    m_pictures.clear();
}

QStringList FolderPictures::pictures(const QString& folder) {
    // A cached list is returned without looking at the disk, so files added or removed since are
    // not seen until forget() is called.
    if (m_known && folder == m_folder)
        return m_pictures;
    QStringList found;
    const QDir dir(folder);
    // NoSort is used because the list is sorted below with the natural order.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::NoSort)) {
        if (isReadableExtension(pictureFileExtension(entry.fileName())))
            found << entry.absoluteFilePath();
    }
    std::sort(found.begin(), found.end(), &FolderPictures::lessThan);
    m_folder = folder;
    m_known = true;
    m_pictures = found;
    return found;
}

QString FolderPictures::neighbour(const QString& current, Step step) {
    if (current.isEmpty())
        return {};
    const QFileInfo shown(current);
    const QStringList list = pictures(shown.absolutePath());
    if (list.isEmpty())
        return {};
    const QString path = shown.absoluteFilePath();
    QString target;
    switch (step) {
    case Step::First:
        target = list.first();
        break;
    case Step::Last:
        target = list.last();
        break;
    case Step::Next: {
        const auto after =
            std::upper_bound(list.begin(), list.end(), path, &FolderPictures::lessThan);
        if (after != list.end())
            target = *after;
        break;
    }
    case Step::Previous: {
        // lower_bound gives the first name not before the shown one, so the entry before it is the
        // last name ordering before it.
        const auto at = std::lower_bound(list.begin(), list.end(), path, &FolderPictures::lessThan);
        if (at != list.begin())
            target = *(at - 1);
        break;
    }
    }
    // A result equal to the shown picture, such as First while the first is shown, becomes empty,
    // the same as having no neighbour.
    return target == path ? QString() : target;
}

} // namespace quillane
