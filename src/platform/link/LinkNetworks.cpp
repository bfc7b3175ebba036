/*
 * Finds the IPv4 networks the link may use and tells whether an address lies on them. Two
 * environment variables narrow the interfaces and change the discovery port. linkNetworks walks
 * the interfaces that are up and records address, prefix and broadcast for each IPv4 entry;
 * isOnLinkNetworks and sessionListenAddress consult that list.
 */
#include "platform/link/LinkNetworks.h"

#include "platform/link/LinkProtocol.h"

#include <QNetworkInterface>

namespace quillane {

QStringList allowedLinkInterfaces() {
    QStringList names;
    // Names are split on commas and trimmed, and blank ones dropped: "eth0, ,wlan0" gives eth0 and
    // wlan0.
    for (const QString& name : QString::fromLocal8Bit(qgetenv("QUILLANE_LINK_INTERFACES"))
                                   .split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            names.append(trimmed);
    }
    return names;
}

quint16 linkDiscoveryPort() {
    bool ok = false;
    const uint port = qEnvironmentVariable("QUILLANE_LINK_PORT").toUInt(&ok);
    // An unset, non-numeric, zero or too large value falls back to the protocol's port.
    return ok && port > 0 && port < 65536 ? quint16(port) : link::kDiscoveryPort;
}

QHostAddress broadcastOf(const QHostAddress& address, int prefixLength) {
    if (prefixLength <= 0 || prefixLength >= 31)
        return address;
    const quint32 hostBits = (quint32(1) << (32 - prefixLength)) - 1;
    return QHostAddress(address.toIPv4Address() | hostBits);
}

std::vector<LinkNetwork> linkNetworks(const QStringList& allowed) {
    std::vector<LinkNetwork> networks;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp))
            continue;
        if (!allowed.isEmpty() && !allowed.contains(interface.name()))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            LinkNetwork network;
            network.interfaceName = interface.name();
            network.address = entry.ip();
            network.prefixLength = entry.prefixLength();
            // When the interface reports no broadcast address, it is computed from the prefix.
            network.broadcast = entry.broadcast().isNull()
                                    ? broadcastOf(entry.ip(), entry.prefixLength())
                                    : entry.broadcast();
            networks.push_back(network);
        }
    }
    return networks;
}

bool isOnLinkNetworks(const QHostAddress& address, const std::vector<LinkNetwork>& networks) {
    bool isV4 = false;
    // An IPv4-mapped IPv6 address converts here too; rebuilding it as plain IPv4 lets isInSubnet
    // compare it with the IPv4 networks.
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (!isV4)
        return false;
    const QHostAddress plain(v4);
    for (const LinkNetwork& network : networks)
        if (plain.isInSubnet(network.address, network.prefixLength))
            return true;
    return false;
}

QHostAddress sessionListenAddress(const std::vector<LinkNetwork>& networks, bool limited) {
    // Only a single network under a limit binds to its address; several networks, or none, listen
    // on every IPv4 address.
    if (limited && networks.size() == 1)
        return networks.front().address;
    return QHostAddress(QHostAddress::AnyIPv4);
}

} // namespace quillane
