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

// The table of functions that a module's entry returns, from the first candidate whose table
// is of this program's build (its first member, size, is sizeof(Table)); null, after a
// warning, when there is none.
template <typename Table>
const Table* loadProgramModule(const char* fileName, const char* installDir, const char* buildPath,
                               const char* entry) {
    for (const QString& candidate : programModuleCandidates(fileName, installDir, buildPath)) {
        using Entry = const Table* (*)();
        const auto function = reinterpret_cast<Entry>(programModuleEntry(candidate, entry));
        if (!function)
            continue;
        const Table* table = function();
        if (table && table->size == sizeof(Table))
            return table;
        qWarning("quillane: %s is not of this program's build", qPrintable(candidate));
    }
    qWarning("quillane: no module %s found", fileName);
    return nullptr;
}

} // namespace quillane
