/*
 * Finds and opens the program's own shared objects. Candidates lie beside the running executable,
 * under the install folder and in the build tree; each is opened with dlopen and searched for its
 * entry symbol.
 */
#include "platform/core/ProgramModule.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace quillane {

QStringList programModuleCandidates(const char* fileName, const char* installDir,
                                    const char* buildPath) {
    const QString name = QLatin1String(fileName);
    // The folder of the running executable, taken from /proc/self/exe with links resolved.
    const QDir programFolder(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    return {programFolder.filePath(name),
            programFolder.filePath(QStringLiteral("../%1/%2").arg(QLatin1String(installDir), name)),
            QFile::decodeName(buildPath)};
}

void* programModuleEntry(const QString& path, const char* entry) {
    if (!QFileInfo::exists(path))
        return nullptr;
    // RTLD_NOW resolves every symbol here, so a missing one fails the load instead of a later
    // call.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        qWarning("quillane: %s", dlerror());
        return nullptr;
    }
    void* function = dlsym(module, entry);
    if (!function)
        qWarning("quillane: %s has no %s", qPrintable(path), entry);
    return function;
}

} // namespace quillane
