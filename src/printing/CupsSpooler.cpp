/*
 * Prints a PDF through CUPS without linking it. cups() opens libcups once and looks up the two
 * calls spoolPdf needs. spoolPdf refuses the job when either call is missing, then submits the
 * file and turns a refusal into FacilityError with CUPS's message.
 */
#include "printing/CupsSpooler.h"
#include "platform/core/FacilityError.h"

#include <QFile>
#include <dlfcn.h>

#include <cups/cups.h>

namespace quillane {

namespace {

struct CupsCalls {
    decltype(&cupsPrintFile2) printFile = nullptr;
    decltype(&cupsLastErrorString) lastError = nullptr;
};

// Loaded once and kept: the library stays for the program's life, as a linked one would.
const CupsCalls& cups() {
    // A static local is set up only once, even with several threads; a failed dlopen or lookup
    // leaves the pointer null for the rest of the run.
    static const CupsCalls calls = [] {
        CupsCalls found;
        if (void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            found.printFile =
                reinterpret_cast<decltype(&cupsPrintFile2)>(dlsym(library, "cupsPrintFile2"));
            found.lastError = reinterpret_cast<decltype(&cupsLastErrorString)>(
                dlsym(library, "cupsLastErrorString"));
        }
        return found;
    }();
    return calls;
}

} // namespace

void spoolPdf(const QString& printerName, const QString& pdfPath, const QString& title) {
    const CupsCalls& calls = cups();
    if (!calls.printFile || !calls.lastError)
        throw FacilityError(
            QStringLiteral("Printing on %1 failed (CUPS is not available).").arg(printerName));
    // The path goes in the file system's encoding and the names in UTF-8; no job options are
    // passed. A job number of 0 means CUPS refused the job.
    const int job = calls.printFile(CUPS_HTTP_DEFAULT, printerName.toUtf8().constData(),
                                    QFile::encodeName(pdfPath).constData(),
                                    title.toUtf8().constData(), 0, nullptr);
    if (job == 0)
        throw FacilityError(QStringLiteral("Printing on %1 failed (%2).")
                                .arg(printerName, QString::fromUtf8(calls.lastError())));
}

} // namespace quillane
