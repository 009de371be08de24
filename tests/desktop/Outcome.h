// An outside program run to its end: its status and what it printed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs an outside program to its end and returns its exit status with both output streams as text.
// The status stays -1 when the program does not start, overruns its time or crashes, so 0 means a
// normal, successful exit.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// `env` holds NAME=VALUE pairs laid over this process's environment.
inline Outcome run(const QString& program, const QStringList& args, const QStringList& env = {},
               const QString& folder = QString())
{
    QProcess process;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Splits at the first '=' only, so a value may itself contain '='.
    for (const QString& pair : env)
        e.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process.setProcessEnvironment(e);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    Outcome r;
    if (!process.waitForStarted(10000)) {
        r.err = program + ": " + process.errorString();
        return r;
    }
    // After ten minutes the program is killed and whatever it printed is dropped.
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished(5000);
        r.err = program + ": did not finish";
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}
