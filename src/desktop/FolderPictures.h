#pragma once

#include <QString>
#include <QStringList>

namespace quillane {

// The pictures of a folder (regular files with a readable extension, hidden ones left out),
// in name order as a file manager shows them: letter case ignored, numbers by value ("2"
// before "10"), the same whatever the locale. Answers which picture a browsing step leads to. The
// list of the last folder read is kept until forget(): a folder's modification time is too coarse
// to tell that it changed, so each user action starts with a fresh list.
class FolderPictures {
public:
    enum class Step { Previous, Next, First, Last };

    // Full paths, in name order.
    QStringList pictures(const QString& folder);

    // The picture that `step` leads to from `current` (a full path, which need not exist any
    // more: the step is then taken from where it stood), or empty when there is none: the
    // browsing stops at both ends, and First or Last from that very picture goes nowhere.
    QString neighbour(const QString& current, Step step);

    // The name order of two paths (by their file names).
    static bool lessThan(const QString& a, const QString& b);
    void forget();

private:
    QString m_folder;
    bool m_known = false;
    QStringList m_pictures;
};

} // namespace quillane
