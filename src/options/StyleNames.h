#pragma once

#include <QStringList>

namespace quillane {

// The style files the options window offers, in its order; each names a file in STYLE_PATH,
// extension case included.
const QStringList& styleNames();

} // namespace quillane
