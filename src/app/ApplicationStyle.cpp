/*
 * Forwards the style-sheet path to StyleSheetFile::apply and returns its result.
 */
#include "app/ApplicationStyle.h"

#include "options/StyleSheetFile.h"

namespace quillane {

bool applyStyleFile(const QString& path) {
    return StyleSheetFile::apply(path);
}

} // namespace quillane
