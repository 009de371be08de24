// The program run as a process for one command line: its exit status and
// what it printed.
#pragma once

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
    // The lines of standard error that begin with `prefix` (the Qt platform
    // may add its own warnings).
    QStringList errLines(const QString& prefix) const
    {
        QStringList lines;
        for (const QString& line : err.split('\n'))
            if (line.startsWith(prefix))
                lines << line;
        return lines;
    }
};

// The program runs on the offscreen platform, or on the private X server
// with `gl`; the variables named in `unset` are taken out of its environment.
inline ToolRun runTool(const QStringList& args, const QString& launchDir,
                       const QList<QPair<QString, QString>>& env = {}, bool gl = false,
                       const QStringList& unset = {})
{
    QProcess process;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove("DBUS_SESSION_BUS_ADDRESS");
    e.insert("QT_QPA_PLATFORM", gl ? "xcb" : "offscreen");
    for (const auto& [name, value] : env)
        e.insert(name, value);
    for (const QString& name : unset)
        e.remove(name);
    process.setProcessEnvironment(e);
    process.setWorkingDirectory(launchDir);
    process.start(HB_PROGRAM, args);
    ToolRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
