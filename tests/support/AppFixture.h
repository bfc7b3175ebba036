#pragma once

#include "TestUi.h"
#include "app/QuillaneMain.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quillane::test {

// A started program in its own temporary working folder: windows created in their order and
// the main window shown (its show sequence run). Destroys everything on destruction.
class AppFixture {
public:
    explicit AppFixture(const QStringList& arguments = {}, bool show = true);
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    TMain1& main() const { return *Main1; }
    QString path(const QString& name) const { return m_folder.filePath(name); }
    // Opens a picture through the Open button, the dialog answering `path`.
    void open(const QString& path);

    TestUi ui;

private:
    QString m_previousFolder;
    QTemporaryDir m_folder;
};

// A temporary working folder of its own, for tests that start the program themselves.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    QString path(const QString& name) const { return m_folder.filePath(name); }
    QString root() const { return m_folder.path(); }

private:
    QString m_previous;
    QTemporaryDir m_folder;
};

// A small photo-like picture: a colour gradient with a mark in one corner, so that flips,
// rotations and mix-ups of pictures show. `seed` varies the colours.
QImage makePicture(int width, int height, int seed = 0);
// Writes makePicture() to path in the format of its extension; returns the picture written.
QImage writePicture(const QString& path, int width, int height, int seed = 0);

} // namespace quillane::test
