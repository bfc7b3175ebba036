/*
 * Stands in for the main window and builds one ready-to-search device link for the tests.
 * FakeLinkHost keeps the working picture, counts the pictures received, records whether Send is
 * enabled and owns the peer list the link fills. LinkedCopy sets a short discovery window and the
 * profile text, then enables the manager and the profile. paintedPicture gives pictures that are
 * not one flat colour.
 */
#pragma once

#include "../platform/link/LinkPeer.h"
#include "TestUi.h"
#include "devicelink/DeviceLink.h"

#include <QPainter>

namespace quillane::test {

// A main window reduced to what the device link sees of it.
class FakeLinkHost : public DeviceLinkHost {
public:
    QImage workingPicture() const override { return picture; }
    void showReceivedPicture(const QImage& received) override {
        picture = received;
        // Each received picture bumps the count, so tests can tell a repeated send from a single
        // one.
        ++shown;
    }
    void setSendEnabled(bool enabled) override { sendEnabled = enabled; }
    PeerList& peerList() override { return list; }

    QStringList entries() const {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.itemText(i);
        return texts;
    }

    QImage picture;
    int shown = 0;
    bool sendEnabled = false;
    PeerList list;
};

// One copy of the program's device link, started as the show sequence starts it.
struct LinkedCopy {
    explicit LinkedCopy(const QString& profileText = QStringLiteral("VelloranApp1:7")) {
        // A 250 ms discovery window keeps each search short in tests. The text is set before the
        // profile is enabled.
        link.TethMangr1.setDiscoveryWindow(std::chrono::milliseconds(250));
        link.TetheringAppProfile1.setText(profileText);
        link.TethMangr1.setEnabled(true);
        link.TetheringAppProfile1.setEnabled(true);
    }
    FakeLinkHost host;
    TestUi ui;
    // Declared after the host and ui, so the link is built after both and destroyed before them.
    DeviceLink link{host, ui, nullptr};
};

inline QImage paintedPicture(int width, int height, QColor colour) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    QPainter painter(&picture);
    // A white block in the top-left corner makes a flipped or shifted picture compare as
    // different.
    painter.fillRect(0, 0, width / 3, height / 4, Qt::white);
    return picture;
}

} // namespace quillane::test
