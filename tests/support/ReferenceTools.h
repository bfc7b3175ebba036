#pragma once

// Runs the tools that Debian ships (the reference encoders and decoders of the newer picture
// formats, exiftool, ImageMagick), for tests that make files with them or check ours against
// theirs.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quillane::testing {

struct ToolRun {
    bool ok = false;
    QString output; // what it printed, for the failure message
};

// Runs `program` with `arguments` to its end (at most a minute); ok when it exits 0.
inline ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        run.output = program + QStringLiteral(" did not start (is it installed?)");
        return run;
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        run.output = program + QStringLiteral(" did not finish");
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

} // namespace quillane::testing
