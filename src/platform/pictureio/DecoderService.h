#pragma once

#include <QtGlobal>
#include <sys/types.h>

namespace quillane {

// The decoder helper's side: answers decode requests on `socket` until the program closes its
// end, and loads the image plugins once it has had no request for a while (a request that came
// with the helper's start, a picture named at start-up, is answered first). `memoryCap` is the
// address space the helper was limited to (used by the test hook that checks the limit).
// Returns the helper's exit code.
int serveDecodeRequests(int socket, qint64 memoryCap);

// How much nicer than the program a helper runs: when both want a core, as at start-up or
// while a slider is dragged and the next picture decodes, the window goes first.
inline constexpr int kHelperNiceness = 10;

// Makes this process a decoder helper of `parent`, its request socket at kHelperSocket: it dies
// with the program, keeps no other descriptor, dumps no core, runs kHelperNiceness nicer and
// is held to `memoryCap` bytes of address space (none when 0). False when the parent is gone
// or the cap cannot be set.
bool enterHelper(pid_t parent, qint64 memoryCap);

} // namespace quillane
