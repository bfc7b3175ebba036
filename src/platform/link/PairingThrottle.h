#pragma once

#include <QHostAddress>
#include <chrono>
#include <map>

namespace quillane {

// Slows password guessing: each source address may fail a pairing `burst` times freely; after
// that each further attempt from it is judged no sooner than `interval` after the previous
// one. An address that has not failed for `burst` intervals starts afresh. Time is passed in,
// so that tests pin it.
class PairingThrottle {
public:
    using Clock = std::chrono::steady_clock;

    PairingThrottle(int burst, std::chrono::milliseconds interval)
        : m_burst(burst), m_interval(interval) {}

    // When an attempt from `address` made at `now` may be judged; reserves that moment, so
    // that attempts made side by side queue behind each other.
    Clock::time_point reserve(const QHostAddress& address, Clock::time_point now);
    // The attempt was judged: a failure costs one of the address's free attempts.
    void settle(const QHostAddress& address, bool failed, Clock::time_point now);

    std::size_t trackedAddresses() const { return m_addresses.size(); }

private:
    struct Record {
        int failures = 0;
        Clock::time_point lastFailure;
        Clock::time_point nextAllowed;
    };
    Record& recordFor(const QHostAddress& address, Clock::time_point now);
    void forgetStale(Clock::time_point now);

    int m_burst;
    std::chrono::milliseconds m_interval;
    std::map<quint32, Record> m_addresses; // IPv4 addresses
};

} // namespace quillane
