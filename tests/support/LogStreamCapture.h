// Points the process log stream at a temporary file for the life of a test and
// hands back what was written to it. Header only: tests that use it link core.
#pragma once

#include "core/LogStream.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

class LogStreamCapture {
public:
    LogStreamCapture() : m_previous(logStream()), m_file(std::tmpfile()) { setLogStream(m_file); }
    ~LogStreamCapture()
    {
        setLogStream(m_previous);
        if (m_file)
            std::fclose(m_file);
    }
    LogStreamCapture(const LogStreamCapture&) = delete;
    LogStreamCapture& operator=(const LogStreamCapture&) = delete;

    QString text() const
    {
        QByteArray out;
        if (!m_file)
            return {};
        std::fflush(m_file);
        std::rewind(m_file);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            out.append(buffer, qsizetype(n));
        std::fseek(m_file, 0, SEEK_END);
        return QString::fromUtf8(out);
    }

private:
    FILE* m_previous;
    FILE* m_file;
};
