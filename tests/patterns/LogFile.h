// Collects what the program writes to its log file while it lives.
#pragma once

#include "core/LogStream.h"

#include <QString>

#include <cstdio>

// Redirects the log stream to a temporary file and puts the earlier stream back before closing
// that file, so nested objects must be destroyed in reverse order.
class LogFile {
public:
    LogFile() : previous(logStream()), file(std::tmpfile()) { setLogStream(file); }
    ~LogFile()
    {
        setLogStream(previous);
        std::fclose(file);
    }
    QString text() const
    {
        std::fflush(file);
        std::rewind(file);
        QByteArray all;
        char buffer[4096];
        size_t n;
        // Reading to the end also leaves later log writes appending.
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            all.append(buffer, qsizetype(n));
        return QString::fromUtf8(all);
    }

private:
    FILE* previous;
    FILE* file;
};
