#pragma once

namespace quillane {

// Gives every window the program's icon: the desktop theme's, else the program's own
// picture. Called once the first picture is on screen: the own picture is an SVG, and its
// reader is a plugin with a library of its own to load.
void useProgramIcon();

} // namespace quillane
