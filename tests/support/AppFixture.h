#pragma once

#include "TestUi.h"
#include "app/QuillaneMain.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quillane::test {

// A temporary working folder of its own, for tests that start the program themselves.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    QString path(const QString& name) const { return m_folder.filePath(name); }
    QString root() const { return m_folder.path(); }

private:
    QString m_previous;
    QTemporaryDir m_folder;
};

// One run of the program in the current working folder: windows created in their order and
// the main window shown (its show sequence run, and the start-up work after its first paint);
// destroyed at the end of the scope without
// a close.
class ProgramRun {
public:
    explicit ProgramRun(const QStringList& arguments = {}, bool show = true);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    TMain1& main() const { return *Main1; }

    TestUi ui;
};

// A started program in its own temporary working folder. The order of the bases matters: the
// folder is made current before the windows are created and restored after they are destroyed.
class AppFixture : public WorkFolder, public ProgramRun {
public:
    explicit AppFixture(const QStringList& arguments = {}, bool show = true)
        : ProgramRun(arguments, show) {}

    // Opens a picture through the Open button, the dialog answering `path`.
    void open(const QString& path);
};

// A small photo-like picture: a colour gradient with a mark in one corner, so that flips,
// rotations and mix-ups of pictures show. `seed` varies the colours.
QImage makePicture(int width, int height, int seed = 0);
// Writes makePicture() to path in the format of its extension; returns the picture written.
QImage writePicture(const QString& path, int width, int height, int seed = 0);

} // namespace quillane::test
