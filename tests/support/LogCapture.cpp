/*
 * Routes Qt's log messages into one mutex-guarded list shared by the process; each new capture
 * empties it, and destruction reinstalls the handler that was there before.
 */
#include "LogCapture.h"

#include <QMutex>

namespace {
QMutex s_mutex;
QStringList s_lines;

void capture(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    // Qt calls the handler on whichever thread logs.
    QMutexLocker lock(&s_mutex);
    s_lines << msg;
}
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&s_mutex);
    s_lines.clear();
    m_previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&s_mutex);
    return s_lines;
}

bool LogCapture::contains(const QString& text) const
{
    // Searches a copy, so the lock is not held meanwhile.
    for (const QString& l : lines())
        if (l.contains(text))
            return true;
    return false;
}
