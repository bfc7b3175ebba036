#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace quillane {

// Without a session bus, libdbus starts one for the X display (dbus-launch --autolaunch) when
// something first asks for it: here the accessibility bridge, at the first button's text, on
// the way to the first paint. Where dbus-launch is not installed that start can only fail, yet
// it forks the program and searches the path for the launcher while the main thread waits.

// True when the environment names no session bus and has none at its usual place, an X
// display would let libdbus try to start one, and no dbus-launch is in launcherFolders or on
// the environment's PATH: the try could only fail.
bool sessionBusStartIsFutile(const QProcessEnvironment& environment,
                             const QStringList& launcherFolders = {QStringLiteral("/usr/bin")});

// When the start is futile, gives libdbus an address that fails at once, so that it does not
// try; anywhere else, changes nothing. Call at the start of main, before any thread starts.
void skipFutileSessionBusStart();

} // namespace quillane
