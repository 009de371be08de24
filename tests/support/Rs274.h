// Runs rs274, LinuxCNC's stand-alone RS-274/NGC interpreter (unpacked by
// scripts/install-deps into HB_RS274_DIR), on a G-code file: a controller must
// accept the file, and its canonical calls tell the moves it would make.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include "Absent.h"

#include <gtest/gtest.h>

#include <vector>

namespace rs274 {

inline QString rs274Root()
{
    return QStringLiteral(HB_RS274_DIR);
}

inline QString rs274Binary()
{
    return rs274Root() + QStringLiteral("/usr/bin/rs274");
}

// One canonical call of the interpreter's output: its name and numbers.
struct Canon {
    QString name;
    std::vector<double> args;
    QString text; // the arguments as printed, words (CANON_UNITS_MM) included
};

struct RsRun {
    int exitCode = -1;
    std::vector<Canon> calls;
    QString errors;
    std::vector<Canon> of(const char* name) const
    {
        std::vector<Canon> out;
        for (const Canon& c : calls)
            if (c.name == QLatin1String(name))
                out.push_back(c);
        return out;
    }
};

// Runs rs274 on a file with an empty parameter file and a table of tools 1
// to 20.
inline RsRun interpret(const QString& file)
{
    RsRun run;
    QTemporaryDir dir;
    const QString vars = dir.filePath(QStringLiteral("empty.var"));
    const QString tools = dir.filePath(QStringLiteral("tools.tbl"));
    QFile(vars).open(QIODevice::WriteOnly);
    QFile t(tools);
    t.open(QIODevice::WriteOnly);
    for (int i = 1; i <= 20; ++i)
        t.write(QStringLiteral("T%1 P%1 D0.25 Z0\n").arg(i).toLatin1());
    t.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), rs274Root() + QStringLiteral("/usr/lib:") + rs274::rs274Root() +
                                                      QStringLiteral("/usr/lib/x86_64-linux-gnu"));
    p.setProcessEnvironment(env);
    p.start(rs274::rs274Binary(),
            {QStringLiteral("-g"), QStringLiteral("-v"), vars, QStringLiteral("-t"), tools, file});
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.errors = QString::fromLocal8Bit(p.readAllStandardError());
    static const QRegularExpression call(QStringLiteral("N\\.+\\s+([A-Z0-9_]+)\\((.*)\\)\\s*$"));
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = call.match(line);
        if (!m.hasMatch())
            continue;
        Canon c{m.captured(1), {}, m.captured(2)};
        for (const QString& a : m.captured(2).split(QLatin1Char(','))) {
            bool ok = false;
            const double v = a.trimmed().toDouble(&ok);
            if (ok)
                c.args.push_back(v);
        }
        run.calls.push_back(c);
    }
    return run;
}

} // namespace rs274

// Ends a test where rs274 has not been unpacked: skipped, or failed under
// CI=true, where a failed download in scripts/install-deps must not pass.
#define REQUIRE_RS274()                                                                                      \
    do {                                                                                                     \
        if (!QFileInfo(rs274::rs274Binary()).isExecutable()) {                                               \
            HB_ABSENT("rs274 is not unpacked in " << rs274::rs274Root().toStdString()                        \
                                                  << " (run scripts/install-deps)");                         \
        }                                                                                                    \
    } while (false)
