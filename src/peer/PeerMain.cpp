// quillane-peer: a command-line peer of Quillane's device link, on the same link library.
//   quillane-peer [--user NAME] list
//   quillane-peer [--user NAME] send FILE [--to PROFILE-TEXT]
//   quillane-peer [--user NAME] receive DIR [--count N] [--password PASSWORD]
#include "platform/core/FacilityError.h"
#include "platform/link/AppProfile.h"
#include "platform/link/LinkIdentity.h"
#include "platform/link/LinkManager.h"
#include "platform/link/PeerText.h"
#include "platform/link/PinnedPeers.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureLoader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace quillane;

namespace {

// Used as this peer's own manager text and as its partner text. Search pairs only with discovered
// managers whose text equals it.
const QString kManagerText = QStringLiteral("Velloran");
// This peer's profile text is this prefix, a colon and the user name. Search lists only remote
// profiles that start with it.
const QString kProfilePrefix = QStringLiteral("VelloranApp1");
// A socket pair: the signal handler writes to end 1, and the event loop watches end 0. Both ends
// stay -1 when socketpair fails.
int stopPipe[2] = {-1, -1};

// Writes a single byte and nothing else, because a signal handler may only make async-signal-safe
// calls such as write, not Qt calls. The result is dropped because a handler has no way to report
// a failure.
void requestStop(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(stopPipe[1], &byte, 1);
}

// Flushes after each line so that output shows at once, even when it goes to a pipe.
void print(const QString& line, FILE* stream = stdout) {
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stream);
}

// Finds the managers of Quillane copies, pairs with each and returns once every pairing has
// listed its profiles (or after a few seconds). Calls `done` with the listed profiles.
class Search : public QObject {
public:
    Search(LinkManager& manager, std::function<void(QList<ProfileInfo>)> done)
        : m_manager(manager), m_done(std::move(done)) {
        connect(&manager, &LinkManager::endManagersDiscovery, this,
                [this](const QList<ManagerInfo>& managers) {
                    // Each matching manager raises m_waiting before it is paired. The count is the
                    // number of endProfilesDiscovery signals to wait for.
                    for (const ManagerInfo& info : managers)
                        if (info.text == kManagerText) {
                            ++m_waiting;
                            m_manager.pairManager(info);
                        }
                    // With no matching manager the search ends at once. Otherwise a 3-second timer
                    // caps the wait for pairings that never report back.
                    if (m_waiting == 0)
                        finish();
                    else
                        QTimer::singleShot(3000, this, [this] { finish(); });
                });
        connect(&manager, &LinkManager::endProfilesDiscovery, this, [this] {
            // Uses "<= 0" rather than "== 0" so that surplus signals still end the search rather
            // than leaving it waiting.
            if (--m_waiting <= 0)
                finish();
        });
        // Pairing with a manager that has a password of its own: the peers' shared one.
        connect(&manager, &LinkManager::requestManagerPassword, this,
                [](const QUuid&, QString& password) { password = QStringLiteral("8352"); });
    }
    // Discovery runs asynchronously; its result arrives through endManagersDiscovery.
    void start() { m_manager.discoverManagers(); }

private:
    // Both the timer and the last endProfilesDiscovery can reach this point, so the flag makes
    // sure done is called only once.
    void finish() {
        if (m_finished)
            return;
        m_finished = true;
        QList<ProfileInfo> listed;
        // Every remote profile the manager knows is filtered by prefix, not only those from this
        // search's pairings.
        for (const ProfileInfo& profile : m_manager.remoteProfiles())
            if (profile.text.startsWith(kProfilePrefix))
                listed.append(profile);
        m_done(listed);
    }

    LinkManager& m_manager;
    std::function<void(QList<ProfileInfo>)> m_done;
    int m_waiting = 0;
    bool m_finished = false;
};

// Keeps a received stream only when it is a picture that decodes, within the budget for
// pictures from the network, in the decoder helper: a damaged or hostile file is refused
// and leaves nothing behind. True when the picture was kept.
bool keepReceived(PictureLoader& loader, const RemoteResource& resource, const QDir& folder,
                  int number) {
    // The whole payload is read into memory. The same bytes are later checked, decoded and written
    // out.
    const QByteArray bytes = resource.readAll();
    // The format is sniffed from at most the first 16 bytes; qMin keeps first() within a shorter
    // stream. An empty extension means no known picture format.
    const QString extension =
        pictureExtensionFromContent(QByteArrayView(bytes).first(qMin<qsizetype>(bytes.size(), 16)));
    if (extension.isEmpty()) {
        print(
            QStringLiteral("refused a resource that is not a picture (%1 bytes)").arg(bytes.size()),
            stderr);
        return false;
    }
    // The decode only tests the picture through the payload's file descriptor, and its result is
    // dropped. What matters is whether it throws.
    try {
        loader.load(resource.payload->fd(), extension, QStringLiteral("received picture"));
    } catch (const FacilityError& error) {
        print(QStringLiteral("refused a picture that does not decode: %1").arg(error.message()),
              stderr);
        return false;
    }
    // For example, number 7 with extension "png" gives "picture-007.png". Numbers are padded to
    // three digits, and past 999 they simply grow longer.
    const QString path = folder.filePath(
        QStringLiteral("picture-%1.%2").arg(number, 3, 10, QLatin1Char('0')).arg(extension));
    // QSaveFile only replaces the target on commit, so a failed write leaves no partial file
    // behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        print(QStringLiteral("cannot write %1").arg(path), stderr);
        return false;
    }
    print(path);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillane-peer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A peer of Quillane's device link.\n"
        "  list                       the Quillane profiles found on the network\n"
        "  send FILE [--to PROFILE]   sends a picture file (to the first profile found)\n"
        "  receive DIR [--count N]    saves each picture sent to this peer into DIR\n"
        "Only managers named Velloran may pair with this peer, as with Quillane.\n"
        "Sessions are encrypted (TLS 1.3); the peer keeps its key, its certificate and the\n"
        "fingerprints it pinned in the identity folder. `list` prints each profile, a tab and\n"
        "the short fingerprint of its certificate.\n"
        "QUILLANE_LINK_INTERFACES limits the interfaces used."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("user"), QStringLiteral("Name shown to others."),
                      QStringLiteral("NAME"), QStringLiteral("quillane-peer")});
    parser.addOption({QStringLiteral("to"), QStringLiteral("Profile text to send to."),
                      QStringLiteral("PROFILE-TEXT")});
    parser.addOption({QStringLiteral("count"), QStringLiteral("Pictures to receive, then stop."),
                      QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("password"),
                      QStringLiteral("Password others must give to pair with this peer."),
                      QStringLiteral("PASSWORD")});
    parser.addOption({QStringLiteral("identity"),
                      QStringLiteral("Folder of this peer's key, certificate and pinned peers."),
                      QStringLiteral("DIR"),
                      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, send or receive"));
    // process() ends the program itself for --help and for unknown options.
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    // list takes no argument; send and receive each take exactly one. Anything else prints the
    // help and exits with 64.
    if (!(command == u"list" && arguments.size() == 1) &&
        !((command == u"send" || command == u"receive") && arguments.size() == 2)) {
        print(parser.helpText(), stderr);
        return 64;
    }

    // The signal handlers are installed only when the pair was made; otherwise SIGINT and SIGTERM
    // keep their default behaviour.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stopPipe) == 0) {
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
    }
    // Turns a byte from the handler into a normal return from app.exec(), so main's locals,
    // including the manager and the profile, are destroyed in order.
    QSocketNotifier stopNotifier(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [] { qApp->exit(0); });

    LinkManager manager;
    manager.setObjectName(QStringLiteral("quillane-peer"));
    manager.setText(kManagerText);
    manager.setPartnerText(kManagerText);
    manager.setPassword(parser.value(QStringLiteral("password")));
    const QString identityFolder = parser.value(QStringLiteral("identity"));
    // The identity is reused across runs, so peers that pinned this peer's fingerprint still
    // recognise it.
    const LinkIdentity identity = LinkIdentity::loadOrCreate(identityFolder);
    if (identity.isNull()) {
        print(QStringLiteral("cannot read or make the identity in %1").arg(identityFolder), stderr);
        return 73;
    }
    manager.setIdentity(identity);
    manager.setPinnedPeers(std::make_shared<PinnedPeers>(identityFolder));
    QObject::connect(&manager, &LinkManager::pairingRefused, &app,
                     [](const QString& message) { print(message, stderr); });
    manager.setEnabled(true);
    AppProfile profile(manager);
    // With the default user this gives "VelloranApp1:quillane-peer".
    profile.setText(kProfilePrefix + u':' + parser.value(QStringLiteral("user")));
    profile.setEnabled(true);

    QByteArray picture;
    if (command == u"send") {
        QFile file(arguments[1]);
        if (!file.open(QIODevice::ReadOnly)) {
            print(QStringLiteral("cannot read %1").arg(arguments[1]), stderr);
            return 66;
        }
        picture = file.readAll();
    }
    // Only receive uses the folder; the other commands get a QDir with an empty path.
    const QDir folder(command == u"receive" ? arguments[1] : QString());
    if (command == u"receive" && !folder.exists()) {
        print(QStringLiteral("no folder %1").arg(arguments[1]), stderr);
        return 66;
    }
    // toInt gives 0 for a missing or non-numeric value. Because received is at least 1 when it is
    // compared, a count of 0 never matches and the receiver runs until stopped.
    const int count = parser.value(QStringLiteral("count")).toInt();
    int received = 0;
    // Only a receiver decodes: the others start no decoder helper.
    std::unique_ptr<PictureLoader> loader;
    if (command == u"receive") {
        // Only receive creates a loader. Without one, the resource check below refuses every
        // incoming stream.
        loader = std::make_unique<PictureLoader>(kNetworkPixelBudget);
        loader->setTimeLimit(std::chrono::seconds(5));
    }
    // Each kept picture takes the number received + 1, and the counter rises only on success. Kept
    // files are therefore numbered 001, 002 and so on without gaps, even when some streams are
    // refused.
    profile.setResourceCheck([&](const RemoteResource& resource) {
        if (!loader || !keepReceived(*loader, resource, folder, received + 1))
            return false;
        if (++received == count)
            qApp->exit(0);
        return true;
    });

    Search search(manager, [&](const QList<ProfileInfo>& listed) {
        if (command == u"list") {
            for (const ProfileInfo& info : listed) {
                QByteArray fingerprint;
                // The fingerprint comes from the paired manager whose identifier matches the
                // profile's manager. It stays empty when none matches.
                for (const ManagerInfo& paired : manager.pairedManagers())
                    if (paired.identifier == info.manager)
                        fingerprint = paired.fingerprint;
                print(displayedPeerText(info.text) + u'\t' + LinkIdentity::shortForm(fingerprint));
            }
            qApp->exit(0);
        } else if (command == u"send") {
            const QString to = parser.value(QStringLiteral("to"));
            for (const ProfileInfo& info : listed) {
                // --to may give either the full profile text or its displayed form. An empty --to
                // takes the first listed profile.
                if (!to.isEmpty() && info.text != to && displayedPeerText(info.text) != to)
                    continue;
                try {
                    // connectTo and sendStream report failure by throwing FacilityError, which is
                    // caught below and gives exit code 1.
                    profile.connectTo(info);
                    const bool taken = profile.sendStream(info, QStringLiteral("Picture"), picture);
                    const QString name = displayedPeerText(info.text);
                    print(taken ? QStringLiteral("sent to %1").arg(name)
                                : QStringLiteral("%1 did not take it").arg(name));
                    qApp->exit(taken ? 0 : 1);
                } catch (const FacilityError& error) {
                    print(displayedPeerText(error.message()), stderr);
                    qApp->exit(1);
                }
                // Returns after the first matching profile, so a picture is sent at most once per
                // run.
                return;
            }
            print(QStringLiteral("no peer found"), stderr);
            qApp->exit(2);
        } else {
            // receive keeps the event loop running; it ends when the count is reached or when a
            // stop signal arrives.
            print(QStringLiteral("listening as %1").arg(displayedPeerText(profile.text())));
        }
    });
    // Discovery is deferred until app.exec() is running, after every connection above is in place.
    QTimer::singleShot(0, &search, [&] { search.start(); });
    return app.exec();
}
