// Device link on loopback between two copies in this process: from FindList to a listed peer
// with Send enabled; a 12 MP send (click to SendStream returning) against one PNG encode; a
// received 12 MP PNG shown against one PNG decode.
#include "Bench.h"
#include "BenchPictures.h"
#include "BenchUi.h"
#include "devicelink/DeviceLink.h"
#include "platform/pictureio/PictureDecoding.h"
#include "platform/pictureio/PictureEncoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace quillane;
using quillane::bench::Context;

// DeviceLink reports to this host; it keeps the working picture, counts the pictures shown and
// records whether Send is enabled, so that the bench can poll these fields between steps.
class BenchHost : public DeviceLinkHost {
public:
    QImage workingPicture() const override { return picture; }
    void showReceivedPicture(const QImage& received) override {
        // Each arrival replaces the picture and raises the count; the count is what the send loop
        // waits on.
        picture = received;
        ++shown;
    }
    void setSendEnabled(bool enabled) override { sendEnabled = enabled; }
    PeerList& peerList() override { return list; }
    QImage picture;
    int shown = 0;
    bool sendEnabled = false;
    PeerList list;
};

// Fields are built in declaration order, so host and ui exist before link, which is handed both.
struct Copy {
    explicit Copy(const QString& text) {
        // Each copy needs its own profile text; the two copies here differ only in their last
        // digit.
        link.TetheringAppProfile1.setText(text);
        link.TethMangr1.setEnabled(true);
        link.TetheringAppProfile1.setEnabled(true);
    }
    BenchHost host;
    bench::BenchUi ui;
    DeviceLink link{host, ui, nullptr};
};

// Polls with event processing of at most 5 ms per turn and returns the condition once more at the
// end, so false means the time ran out. A timeout of 0 checks it only once.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

// For example, 130 ms against 100 ms with a limit of 1.3 reads "130 ms = 1.30 x, goal <= 1.30 x".
QString ratioDetail(double ms, double baselineMs, double limit) {
    return QStringLiteral("%1 ms = %2 x, goal <= %3 x")
        .arg(ms, 0, 'f', 0)
        .arg(ms / baselineMs, 0, 'f', 2)
        .arg(limit, 0, 'f', 2);
}

} // namespace

QUILLANE_BENCH(link) {
    // Never off this machine, and apart from any copy of the program running here.
    qputenv("QUILLANE_LINK_INTERFACES", "lo");
    // A port already set in the environment is kept; only an empty one gets the default.
    if (qEnvironmentVariableIsEmpty("QUILLANE_LINK_PORT"))
        qputenv("QUILLANE_LINK_PORT", "47698");

    Copy a("VelloranApp1:bench 1"), b("VelloranApp1:bench 2");
    // 1. FindList to the peer listed and Send enabled (the discovery window dominates).
    std::vector<double> finds;
    // Each run also waits for b to list a, so the next FindList starts with both copies already
    // paired.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        a.link.FindList();
        // Without a listed peer nothing later can run, so the bench stops after the one failed
        // goal.
        if (!waitFor([&] { return a.host.list.count() == 1 && a.host.sendEnabled; }, 5000)) {
            ctx.goal("link_findlist_under_1s", false, QStringLiteral("peer never listed"));
            return;
        }
        finds.push_back(clock.nsecsElapsed() / 1e6);
        waitFor([&] { return b.host.list.count() == 1; }, 5000);
    }
    const double findMs = bench::median(finds);
    ctx.value("link_findlist_to_listed", findMs, "ms");
    ctx.goal("link_findlist_under_1s", findMs < 1000,
             QStringLiteral("%1 ms, goal < 1000 ms").arg(findMs, 0, 'f', 0));

    // 2. Sending 12 MP: the click against one PNG encode, measured in turns.
    const QImage picture = bench::patternedPhoto(4000, 3000, 99);
    // A send reads the picture through workingPicture, so setting this field chooses what is sent.
    a.host.picture = picture;
    QByteArray png;
    std::vector<double> encodes, sends;
    // Four turns, each an encode followed by a send; the first of each is dropped and the median
    // is taken of three.
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer clock;
        clock.start();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        encodePicture(picture, QStringLiteral("png"), buffer);
        encodes.push_back(clock.nsecsElapsed() / 1e6);
        // The last encode's bytes are kept and are decoded again in part 3.
        png = buffer.data();
        // The arrival is awaited outside the timed part, against this count, so the next turn does
        // not overlap this send.
        const int before = b.host.shown;
        clock.restart();
        a.link.SendPictBtnClick();
        sends.push_back(clock.nsecsElapsed() / 1e6);
        waitFor([&] { return b.host.shown > before; }, 20000);
    }
    encodes.erase(encodes.begin()); // warm-up
    sends.erase(sends.begin());
    const double encodeMs = bench::median(encodes), sendMs = bench::median(sends);
    ctx.value("link_png_encode_12mp", encodeMs, "ms");
    ctx.value("link_send_12mp", sendMs, "ms");
    ctx.goal("link_send_12mp_within_1.3_encode", sendMs <= 1.3 * encodeMs,
             ratioDetail(sendMs, encodeMs, 1.3));

    // 3. A received 12 MP PNG shown, against one in-process PNG decode of the same bytes.
    RemoteResource last;
    // The lambda records b's latest received resource; one extra send gives it something to hold.
    QObject::connect(&b.link.TetheringAppProfile1, &AppProfile::resourceReceived,
                     [&](const RemoteResource& resource) { last = resource; });
    a.link.SendPictBtnClick();
    waitFor([&] { return last.size() > 0; }, 20000);
    std::vector<double> decodes, shows;
    for (int run = 0; run < 4; ++run) {
        QElapsedTimer clock;
        clock.start();
        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        const QImage decoded = decodePicture(buffer, QStringLiteral("png"), kNetworkPixelBudget);
        decodes.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        // The handler is called directly with the recorded resource, so the time covers handling
        // and showing without any network transfer.
        b.link.TetheringAppProfile1ResourceReceived(last);
        shows.push_back(clock.nsecsElapsed() / 1e6);
    }
    decodes.erase(decodes.begin());
    shows.erase(shows.begin());
    const double decodeMs = bench::median(decodes), showMs = bench::median(shows);
    ctx.value("link_png_decode_12mp", decodeMs, "ms");
    ctx.value("link_receive_12mp_shown", showMs, "ms");
    ctx.goal("link_receive_12mp_within_1.3_decode", showMs <= 1.3 * decodeMs,
             ratioDetail(showMs, decodeMs, 1.3));
    // Errors from both copies are joined into one failed goal.
    if (!a.ui.errors.isEmpty() || !b.ui.errors.isEmpty())
        ctx.goal("link_without_errors", false, (a.ui.errors + b.ui.errors).join("; "));
}
