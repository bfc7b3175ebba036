/*
 * Tracks pairing failures per IPv4 address in a map of at most 1024 entries. reserve() runs before
 * an attempt is judged and gives the moment it may be judged; settle() records the outcome
 * afterwards. Both go through recordFor(), which can reset the record first.
 */
#include "platform/link/PairingThrottle.h"

#include <algorithm>

namespace quillane {

namespace {

// Addresses remembered at most; past that the stale ones are forgotten first.
constexpr std::size_t kMaxTracked = 1024;

} // namespace

PairingThrottle::Record& PairingThrottle::recordFor(const QHostAddress& address,
                                                    Clock::time_point now) {
    if (m_addresses.size() >= kMaxTracked)
        forgetStale(now);
    Record& record = m_addresses[address.toIPv4Address()];
    // A reset needs both conditions: no failure for more than burst × interval, and no reserved
    // moment still ahead. For example, with burst 3 and interval 1 s, a record whose last failure
    // was 4 s ago and whose nextAllowed has passed starts again at zero failures.
    if (record.failures > 0 && now - record.lastFailure > m_burst * m_interval &&
        now >= record.nextAllowed)
        record = Record{};
    return record;
}

void PairingThrottle::forgetStale(Clock::time_point now) {
    std::erase_if(m_addresses, [&](const auto& entry) {
        const Record& record = entry.second;
        return now >= record.nextAllowed && now - record.lastFailure > m_burst * m_interval;
    });
    // Still full (a flood from many addresses): start afresh rather than grow.
    if (m_addresses.size() >= kMaxTracked)
        m_addresses.clear();
}

PairingThrottle::Clock::time_point PairingThrottle::reserve(const QHostAddress& address,
                                                            Clock::time_point now) {
    Record& record = recordFor(address, now);
    if (record.failures < m_burst)
        return now;
    // Attempts queue behind the last reservation. With interval 1 s and nextAllowed 5 s ahead,
    // this attempt is judged at 5 s and the next one at 6 s.
    const Clock::time_point at = std::max(now, record.nextAllowed);
    record.nextAllowed = at + m_interval;
    return at;
}

void PairingThrottle::settle(const QHostAddress& address, bool failed, Clock::time_point now) {
    Record& record = recordFor(address, now);
    if (!failed)
        return;
    record.lastFailure = now;
    // The failure that reaches the burst starts the delay. std::max keeps any reservation already
    // made further ahead.
    if (++record.failures >= m_burst)
        record.nextAllowed = std::max(record.nextAllowed, now + m_interval);
}

} // namespace quillane
