#pragma once

#include <QString>

namespace quillane {

// A text a peer sent (a manager or profile name), made safe to show: control characters,
// invisible format characters (such as bidirectional overrides) and line or paragraph
// separators are written as \xNN or \u{NNNN}, so that a name can neither drive a terminal
// nor forge another line or entry. Other text is shown as it came.
QString displayedPeerText(const QString& text);

} // namespace quillane
