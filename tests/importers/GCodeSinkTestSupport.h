// What the tests of the two G-code sinks share: a program scanned as the
// import scans it, and moves made by hand for a sink over that scan.
#pragma once

#include "GCodeTestSupport.h"

#include <QByteArray>

#include <memory>

namespace gcodetest {

// A parser that has scanned the program, with the build's stock top set
// as the import sets it.
struct Scanned {
    Programs programs;
    GCodeParser parser;
    QString path;
    bool ok = false;

    explicit Scanned(const QByteArray& program)
    {
        path = programs.write(program);
        QString error;
        ok = parser.scan(path, &error, nullptr);
        EXPECT_TRUE(ok) << error.toStdString();
        parser.setStockTop(parser.stockTopZ());
    }
    bool replay(GCodeSink& sink)
    {
        QString error;
        const bool done = parser.replay(path, &sink, &error, nullptr);
        EXPECT_TRUE(done) << error.toStdString();
        return done;
    }
};

inline GCodeMove cut(double x0, double y0, double x1, double y1, double z = -0.1)
{
    GCodeMove m;
    m.type = GCodeMove::Straight;
    m.startX = x0, m.startY = y0, m.startZ = z;
    m.endX = x1, m.endY = y1, m.endZ = z;
    m.cutting = true;
    return m;
}

// Sets an environment switch for one test and restores it after.
class Switch {
public:
    Switch(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~Switch()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    Switch(const Switch&) = delete;
    Switch& operator=(const Switch&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace gcodetest
