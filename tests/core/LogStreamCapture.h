// Points the process log stream at a temporary file for the life of a test and
// hands back what was written to it.
#pragma once

#include "core/LogStream.h"

#include <QByteArray>

class LogStreamCapture {
public:
    LogStreamCapture() : m_previous(logStream()), m_file(tmpfile()) { setLogStream(m_file); }
    ~LogStreamCapture()
    {
        setLogStream(m_previous);
        if (m_file)
            fclose(m_file);
    }
    LogStreamCapture(const LogStreamCapture&) = delete;
    LogStreamCapture& operator=(const LogStreamCapture&) = delete;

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
