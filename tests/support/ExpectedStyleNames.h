#pragma once

#include <QStringList>

namespace quillane::test {

// The 25 window styles in the order the options list shows them, with their mixed-case
// extensions: written out here as the tests expect them, not taken from the program.
inline const QStringList kStyleNames = {"Air.Style",
                                        "Amakrits.Style",
                                        "AquaGraphite.style",
                                        "Blend.Style",
                                        "Dark.style",
                                        "Copper.style",
                                        "PuertoRico.style",
                                        "MaterialOxfordBlue.style",
                                        "GoldenGraphite.style",
                                        "Calypso.Style",
                                        "WedgewoodLight.Style",
                                        "Light.Style",
                                        "Gray.Style",
                                        "Blue.Style",
                                        "Green.Style",
                                        "RubyGraphite.Style",
                                        "GreenMedium.Style",
                                        "CoralCrystal.Style",
                                        "CoralDark.Style",
                                        "EmeraldCrystal.Style",
                                        "EmeraldDark.Style",
                                        "Jet.Style",
                                        "Radiant.Style",
                                        "Sterling.Style",
                                        "Vapor.Style"};

} // namespace quillane::test
