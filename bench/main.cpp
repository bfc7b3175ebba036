// quillane-bench: measures the program's operations side by side with plain baselines in one
// run, so that the figures are ratios that survive a noisy shared machine.
// Usage: quillane-bench [group-name-substring ...]; long groups run only when named in full.
#include "Bench.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace quillane::bench {

// A function-local static is built on its first call, so it exists whenever it is first reached.
std::vector<Group>& groups() {
    static std::vector<Group> all;
    return all;
}

// Takes a copy, so sorting leaves the caller's vector alone. It returns the upper middle value: of
// 4 values it returns index 2, the higher of the two middle ones. values must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One untimed call warms caches first, so fn runs runs + 1 times in all.
double Context::medianMs(int runs, const std::function<void()>& fn) {
    fn();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

double Context::memcpyMs(qsizetype bytes) {
    return medianMs(9, oneCoreCopy(bytes));
}

double Context::twoCoreMemcpyMs(qsizetype bytes) {
    return medianMs(9, twoCoreCopy(bytes));
}

// The buffers are held by shared pointers in the lambda, so they live as long as any copy of the
// returned function.
std::function<void()> Context::oneCoreCopy(qsizetype bytes) {
    auto from = std::make_shared<std::vector<char>>(bytes, 1);
    auto to = std::make_shared<std::vector<char>>(bytes, 2);
    return [from, to, bytes] {
        std::memcpy(to->data(), from->data(), size_t(bytes));
        (*from)[0] = (*to)[bytes / 2]; // keep the copy observable
    };
}

// This thread copies the first half and a new thread copies the rest. The thread's creation and
// join are inside the timed call. For 5 bytes, half is 2 and the other thread copies 3.
std::function<void()> Context::twoCoreCopy(qsizetype bytes) {
    auto from = std::make_shared<std::vector<char>>(bytes, 1);
    auto to = std::make_shared<std::vector<char>>(bytes, 2);
    return [from, to, bytes] {
        const size_t half = size_t(bytes / 2);
        std::thread other(
            [&] { std::memcpy(to->data() + half, from->data() + half, size_t(bytes) - half); });
        std::memcpy(to->data(), from->data(), half);
        other.join();
        (*from)[0] = (*to)[bytes / 2]; // keep the copy observable
    };
}

// Each side runs once untimed, then every fn run follows its own baseline run. The ratio is the
// median of the per-run ratios, not a ratio of the two medians.
Context::Paired Context::pairedMs(int runs, const std::function<void()>& baseline,
                                  const std::function<void()>& fn) {
    baseline();
    fn();
    std::vector<double> baselineTimes, times, ratios;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        baseline();
        baselineTimes.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        fn();
        times.push_back(timer.nsecsElapsed() / 1e6);
        ratios.push_back(times.back() / baselineTimes.back());
    }
    return {median(times), median(baselineTimes), median(ratios)};
}

// The stream is flushed after each line, so output is seen as it comes even when piped.
void Context::value(const QString& name, double value, const QString& unit) {
    std::printf("%s: %.2f %s\n", qPrintable(name), value, qPrintable(unit));
    std::fflush(stdout);
}

void Context::ratio(const QString& name, double ms, double memcpyMs) {
    std::printf("%s: %.2f ms, %.2f x memcpy\n", qPrintable(name), ms, ms / memcpyMs);
    std::fflush(stdout);
}

void Context::goal(const QString& name, bool met, const QString& detail) {
    std::printf("goal %s: %s (%s)\n", qPrintable(name), met ? "met" : "not met",
                qPrintable(detail));
    std::fflush(stdout);
}

// Reads VmRSS from the Linux proc file, which is in kB, and divides by 1024 for MB. It returns -1
// when the file or the line is missing.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace quillane::bench

int main(int argc, char** argv) {
    // Set before QApplication is built, so widgets render without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList wanted = app.arguments().mid(1);
    // The scratch folder is removed when main returns.
    QTemporaryDir scratch;
    quillane::bench::Context ctx(scratch.path());
    for (const auto& group : quillane::bench::groups()) {
        const QString name = QString::fromLatin1(group.name);
        // A group run only on request needs its exact name among the arguments.
        if (group.onRequest && !wanted.contains(name))
            continue;
        // Other groups run when any argument is a case-insensitive substring of their name. With
        // no arguments, every group not on request runs.
        if (!wanted.isEmpty() && std::none_of(wanted.begin(), wanted.end(), [&](const QString& w) {
                return name.contains(w, Qt::CaseInsensitive);
            }))
            continue;
        std::printf("# %s\n", group.name);
        group.run(ctx);
    }
    return 0;
}
