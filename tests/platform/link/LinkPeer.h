/*
 * Wraps one LinkManager and one AppProfile bound to it, both set up and enabled in the
 * constructor, so a test can stand up a peer on loopback in one line. pairWith calls find, which
 * calls discover; each step waits on a signal with a bounded QSignalSpy and turns a timeout into
 * an empty or false result instead of hanging. remoteProfile reads the manager's list of remote
 * profiles after pairing, and pairWith also uses it to confirm the pairing.
 */
#pragma once

#include "platform/link/AppProfile.h"
#include "platform/link/LinkManager.h"

#include <QSignalSpy>
#include <QTest>

namespace quillane::test {

// One manager with one enabled profile, on loopback.
struct LinkPeer {
    explicit LinkPeer(const QString& managerText, const QString& profileText,
                      const QString& password = {}) {
        manager.setObjectName(QStringLiteral("Manager"));
        manager.setText(managerText);
        manager.setPassword(password);
        // A 250 ms window keeps each discovery well inside the five seconds discover waits for its
        // end.
        manager.setDiscoveryWindow(std::chrono::milliseconds(250));
        manager.setEnabled(true);
        profile.setText(profileText);
        profile.setEnabled(true);
    }

    // Discovers and answers the managers found (waits for the discovery's end).
    QList<ManagerInfo> discover() {
        // The spy is made before discoverManagers so that an end signalled during the call itself
        // is still recorded.
        QSignalSpy ended(&manager, &LinkManager::endManagersDiscovery);
        manager.discoverManagers();
        // On timeout the list is empty, so find then gives nothing and pairWith returns false.
        if (!ended.wait(5000))
            return {};
        return ended.first().first().value<QList<ManagerInfo>>();
    }

    std::optional<ManagerInfo> find(const LinkPeer& other) {
        for (const ManagerInfo& info : discover())
            if (info.identifier == other.manager.identifier())
                return info;
        return std::nullopt;
    }

    // Pairs with `other` and waits until its profiles are listed here.
    bool pairWith(const LinkPeer& other) {
        const std::optional<ManagerInfo> info = find(other);
        if (!info)
            return false;
        // Set up before pairManager, for the same reason as the spy in discover.
        QSignalSpy profiles(&manager, &LinkManager::endProfilesDiscovery);
        manager.pairManager(*info);
        return profiles.wait(5000) && remoteProfile(other).has_value();
    }

    std::optional<ProfileInfo> remoteProfile(const LinkPeer& other) const {
        for (const ProfileInfo& info : manager.remoteProfiles())
            if (info.identifier == other.profile.identifier())
                return info;
        return std::nullopt;
    }

    LinkManager manager;
    // Declared after manager, so the manager is built before the profile that takes it and
    // destroyed after it.
    AppProfile profile{manager};
};

} // namespace quillane::test
