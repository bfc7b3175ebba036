#pragma once

#include "options/StoredOptions.h"
#include "platform/link/PeerList.h"
#include "platform/link/PinnedPeers.h"

#include <QPoint>
#include <QString>

namespace quillane {

class Ui;

// What the options window needs from the main window.
class OptionsHost {
public:
    // The options the window shows and changes; the folder of the style files.
    virtual StoredOptions& options() = 0;
    virtual QString stylePath() const = 0;
    // Dialogs and the error display.
    virtual Ui& ui() const = 0;
    // The main window's left and top edges, frame included.
    virtual QPoint mainWindowPosition() const = 0;
    // Makes the style file at `path` the style of the whole application; false, with the
    // style in force kept, when the file is missing or no usable style.
    virtual bool applyStyle(const QString& path) = 0;
    // The options store: applies the style and start-up picture the options hold, and
    // writes every option into the options table.
    virtual void SetOptions() = 0;
    virtual void UpDateOptionsFile() = 0;
    // Connect: switches on the link's manager and profile when they are off and starts a
    // new search for peers, which empties the peer list and fills it with the peers found.
    // The device link builds on this one call.
    virtual void connectLink() = 0;
    // The link's peers with the one chosen, shown in CMBUSERS.
    virtual PeerList& peerList() = 0;
    // This installation's certificate fingerprint in short form, and the peers pinned at
    // their first pairing, to show and forget in Paired Devices.
    virtual QString ownFingerprint() const = 0;
    virtual PinnedPeers& pinnedPeers() = 0;
    // Opens the help window at the options topic, or shows the one that is open.
    virtual void showOptionsHelp() = 0;

protected:
    ~OptionsHost() = default;
};

} // namespace quillane
