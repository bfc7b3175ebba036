#pragma once

#include <QHostAddress>
#include <QStringList>
#include <vector>

namespace quillane {

// One IPv4 network the link may use: an address of an interface that is up, its prefix and
// the broadcast address discovery is sent to.
struct LinkNetwork {
    QString interfaceName;
    QHostAddress address;
    int prefixLength = 32;
    QHostAddress broadcast;
};

// The interface names in QUILLANE_LINK_INTERFACES (comma-separated); empty when unset,
// meaning every interface.
QStringList allowedLinkInterfaces();

// The discovery port: kDiscoveryPort, or QUILLANE_LINK_PORT when set (so that test suites
// running side by side do not find each other).
quint16 linkDiscoveryPort();

// The IPv4 networks of the interfaces that are up, loopback included, limited to
// `allowed` when it is not empty.
std::vector<LinkNetwork> linkNetworks(const QStringList& allowed);

// The broadcast address of a network: all host bits set (127.255.255.255 for 127.0.0.1/8).
QHostAddress broadcastOf(const QHostAddress& address, int prefixLength);

// True when `address` lies in one of the networks: the only peers the link talks to.
bool isOnLinkNetworks(const QHostAddress& address, const std::vector<LinkNetwork>& networks);

// Where sessions are accepted: the one address when the interfaces were limited to a single
// address, else every IPv4 address (connections from elsewhere are then refused).
QHostAddress sessionListenAddress(const std::vector<LinkNetwork>& networks, bool limited);

} // namespace quillane
