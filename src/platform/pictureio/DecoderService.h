#pragma once

#include <QtGlobal>

namespace quillane {

// The decoder helper's side: answers decode requests on `socket` until the program closes its
// end, and loads the image plugins the first time it waits for one (a request that came with
// the helper's start, a picture named at start-up, is answered first). `memoryCap` is the
// address space the helper was limited to (used by the test hook that checks the limit).
// Returns the helper's exit code.
int serveDecodeRequests(int socket, qint64 memoryCap);

} // namespace quillane
