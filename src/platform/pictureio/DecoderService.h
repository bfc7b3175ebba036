#pragma once

#include <QtGlobal>

namespace quillane {

// The decoder helper's side: loads the image plugins ahead of the first request, then answers
// decode requests on `socket` until the program closes its end. `memoryCap` is the address
// space the helper was limited to (used by the test hook that checks the limit). Returns the
// helper's exit code.
void prepareDecoders();
int serveDecodeRequests(int socket, qint64 memoryCap);

} // namespace quillane
