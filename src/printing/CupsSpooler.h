#pragma once

#include <QString>

namespace quillane {

// Hands a finished PDF to the CUPS spooler. CUPS is loaded at the first job: linked, it and
// the dozen libraries it needs (TLS, Avahi...) would cost every start of the program.
// Throws FacilityError when CUPS cannot be loaded or refuses the job.
void spoolPdf(const QString& printerName, const QString& pdfPath, const QString& title);

} // namespace quillane
