// libFuzzer target for the device link's parsers: the first byte picks the datagram parser or
// the frame splitter (with every body parser on each frame it yields).
#include "platform/link/LinkProtocol.h"

#include <cstddef>
#include <cstdint>

using namespace quillane::link;

namespace {

void parseBody(const Frame& frame) {
    switch (frame.type) {
    case FrameType::Hello:
        (void)parseHello(frame.body);
        break;
    case FrameType::PairRequest:
        (void)parsePairRequest(frame.body);
        break;
    case FrameType::PairResult:
    case FrameType::ConnectResult:
    case FrameType::StreamResult:
        (void)parseVerdict(frame.body);
        break;
    case FrameType::Profiles:
        (void)parseProfiles(frame.body);
        break;
    case FrameType::Connect:
        (void)parseConnect(frame.body);
        break;
    case FrameType::StreamBegin:
        if (auto begin = parseStreamBegin(frame.body); begin && begin->size > quint64(kMaxPayload))
            __builtin_trap();
        break;
    case FrameType::StreamData:
        (void)parseStreamChunk(frame.body);
        break;
    case FrameType::Shutdown:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        if (auto datagram = parseDatagram(bytes)) {
            // What parses encodes back to a datagram that parses to the same manager (the text
            // may differ: bytes that are not UTF-8 come back as replacement characters).
            const auto again = parseDatagram(encodeDatagram(*datagram));
            if (!again || again->manager != datagram->manager ||
                again->tcpPort != datagram->tcpPort || again->kind != datagram->kind)
                __builtin_trap();
        }
        return 0;
    }
    // Fed in pieces of varying size, as a socket delivers them.
    FrameSplitter splitter;
    qsizetype at = 0;
    size_t piece = 1 + data[0] / 2;
    while (at < bytes.size() && !splitter.failed()) {
        const qsizetype take = qMin<qsizetype>(qsizetype(piece), bytes.size() - at);
        splitter.feed(bytes.sliced(at, take));
        at += take;
        piece = piece * 3 % 97 + 1;
        while (splitter.hasFrame()) {
            const Frame frame = splitter.take();
            if (frame.body.size() > qsizetype(maxBodyLength(quint8(frame.type))))
                __builtin_trap();
            parseBody(frame);
        }
    }
    return 0;
}
