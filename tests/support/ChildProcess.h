#pragma once

#include <QProcess>

namespace quillane::test {

// Kills and reaps a child process that is still running when the test ends, passed or failed,
// so that no test leaves a process behind.
struct ChildGuard {
    QProcess& process;
    ~ChildGuard() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }
};

} // namespace quillane::test
