// Child modes of the core test program: the crash hooks and the single
// instance link are checked in a process of their own, started by the tests
// with "--child <mode> ...".
#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a child mode when argv asks for one; returns its exit code, or -1 when
// argv names none.
int runChildMode(int argc, char** argv);

struct ChildResult {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts this test program in a child mode with the given environment root
// (HOME, XDG folders and TMPDIR below it) and waits for it.
// `extraEnv` overrides single variables (a shared runtime folder, say).
ChildResult runChild(const QString& root, const QStringList& args, int timeoutMs = 20000,
                     const QMap<QString, QString>& extraEnv = {});
QProcess* startChild(const QString& root, const QStringList& args,
                     const QMap<QString, QString>& extraEnv = {});
