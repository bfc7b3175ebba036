#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace quillane::bench {

// What every measurement group gets: a scratch folder, timing helpers, and the report lines
// "name: value unit" and "goal <name>: met|not met (...)".
class Context {
public:
    explicit Context(const QString& scratch) : m_scratch(scratch) {}
    const QString& scratch() const { return m_scratch; }

    // Median wall time in ms of `runs` calls of fn (after one warm-up call).
    static double medianMs(int runs, const std::function<void()>& fn);
    // Median time of one plain memory copy of `bytes` bytes into a buffer that already exists.
    static double memcpyMs(qsizetype bytes);
    // The same copy split in two halves, one per core: the real limit of a pass over memory
    // here.
    static double twoCoreMemcpyMs(qsizetype bytes);

    // fn against a baseline run right before it, `runs` times in turn (after one warm-up of
    // each): the medians of both times and of their ratio. Pairing the two keeps the ratio
    // honest on a machine whose memory speed drifts from one moment to the next.
    struct Paired {
        double ms, baselineMs, ratio;
    };
    static Paired pairedMs(int runs, const std::function<void()>& baseline,
                           const std::function<void()>& fn);
    // A copy of `bytes` bytes between buffers it owns, on one core or split over two, for
    // pairedMs.
    static std::function<void()> oneCoreCopy(qsizetype bytes);
    static std::function<void()> twoCoreCopy(qsizetype bytes);

    void value(const QString& name, double value, const QString& unit);
    // A step measured against one plain memory copy of the same picture.
    void ratio(const QString& name, double ms, double memcpyMs);
    void goal(const QString& name, bool met, const QString& detail);

private:
    QString m_scratch;
};

// The middle value of a non-empty set of measurements.
double median(std::vector<double> values);

struct Group {
    const char* name;
    void (*run)(Context&);
    bool onRequest = false; // long runs: only when named in full on the command line
};
std::vector<Group>& groups();

struct Registrar {
    Registrar(const char* name, void (*run)(Context&), bool onRequest = false) {
        groups().push_back({name, run, onRequest});
    }
};

// Resident memory of this process, in MB (from /proc/self/status).
double residentMegabytes();

} // namespace quillane::bench

#define QUILLANE_BENCH(fn)                                                                         \
    static void fn(quillane::bench::Context&);                                                     \
    static quillane::bench::Registrar fn##_registrar(#fn, fn);                                     \
    static void fn(quillane::bench::Context& ctx)

// A group that runs only when named in full (`quillane-bench name`), for long runs.
#define QUILLANE_BENCH_ON_REQUEST(fn)                                                              \
    static void fn(quillane::bench::Context&);                                                     \
    static quillane::bench::Registrar fn##_registrar(#fn, fn, true);                               \
    static void fn(quillane::bench::Context& ctx)
