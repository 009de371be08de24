// Points the process log stream at a temporary file for the life of a test and
// hands back what was written to it.
#pragma once

#include "core/Util.h"

#include <QByteArray>

class LogCapture {
public:
    LogCapture() : m_previous(dfp), m_file(tmpfile()) { dfp = m_file; }
    ~LogCapture()
    {
        dfp = m_previous;
        if (m_file)
            fclose(m_file);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QByteArray text() const
    {
        QByteArray out;
        if (!m_file)
            return out;
        fflush(m_file);
        const long end = ftell(m_file);
        rewind(m_file);
        out.resize(end);
        const size_t got = fread(out.data(), 1, static_cast<size_t>(end), m_file);
        out.resize(static_cast<qsizetype>(got));
        fseek(m_file, 0, SEEK_END);
        return out;
    }

private:
    FILE* m_previous;
    FILE* m_file;
};
