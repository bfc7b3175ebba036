/*
 * Holds the fixed list of style file names that the options window offers, in the order it shows
 * them. The list is built once, on the first call, and the same object is handed back by reference
 * on every later call. Each entry is a file name inside the style folder, so its spelling and
 * extension case must match the file on disk.
 */
#include "options/StyleNames.h"

namespace quillane {

const QStringList& styleNames() {
    // A function-local static is initialised only once, and the language makes that thread-safe.
    // The mixed ".Style" and ".style" extensions stay as written, because each must match its
    // file's case.
    static const QStringList names{QStringLiteral("Air.Style"),
                                   QStringLiteral("Amakrits.Style"),
                                   QStringLiteral("AquaGraphite.style"),
                                   QStringLiteral("Blend.Style"),
                                   QStringLiteral("Dark.style"),
                                   QStringLiteral("Copper.style"),
                                   QStringLiteral("PuertoRico.style"),
                                   QStringLiteral("MaterialOxfordBlue.style"),
                                   QStringLiteral("GoldenGraphite.style"),
                                   QStringLiteral("Calypso.Style"),
                                   QStringLiteral("WedgewoodLight.Style"),
                                   QStringLiteral("Light.Style"),
                                   QStringLiteral("Gray.Style"),
                                   QStringLiteral("Blue.Style"),
                                   QStringLiteral("Green.Style"),
                                   QStringLiteral("RubyGraphite.Style"),
                                   QStringLiteral("GreenMedium.Style"),
                                   QStringLiteral("CoralCrystal.Style"),
                                   QStringLiteral("CoralDark.Style"),
                                   QStringLiteral("EmeraldCrystal.Style"),
                                   QStringLiteral("EmeraldDark.Style"),
                                   QStringLiteral("Jet.Style"),
                                   QStringLiteral("Radiant.Style"),
                                   QStringLiteral("Sterling.Style"),
                                   QStringLiteral("Vapor.Style")};
    // The reference stays valid until the program ends, because the static list outlives every
    // caller.
    return names;
}

} // namespace quillane
