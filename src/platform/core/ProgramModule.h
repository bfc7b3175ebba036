#pragma once

#include <QStringList>

namespace quillane {

// The program's own modules: shared objects that carry large libraries (codecs, the camera)
// and are loaded at their first use instead of at every start.

// Where a module may be, in order: beside the program, where an installation keeps it
// (installDir, relative to the program's folder's parent, so that any prefix works), and at
// buildPath in the build tree, for tests and benchmarks.
QStringList programModuleCandidates(const char* fileName, const char* installDir,
                                    const char* buildPath);

// Loads the module at path and returns its function named entry, or null (with a warning
// when the file exists but cannot be loaded). A loaded module stays for the process's life:
// what it made may point into its code.
void* programModuleEntry(const QString& path, const char* entry);

} // namespace quillane
