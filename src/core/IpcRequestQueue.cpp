/*
 * Carries requests from the server thread to the thread that runs the timer. enqueue() adds at the
 * back under the mutex, and timeout() takes from the front, once a second, until nothing is left.
 */
#include "core/IpcRequestQueue.h"

IpcRequestQueue::IpcRequestQueue(QObject* parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &IpcRequestQueue::timeout);
}

void IpcRequestQueue::startPolling()
{
    if (!m_timer.isActive())
        m_timer.start(1000);
}

void IpcRequestQueue::enqueue(const QString* request)
{
    // An empty text is how dequeue() reports an empty list; a stored one would end the loop in
    // timeout() early.
    if (!request || request->isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_requests.append(*request);
}

QString IpcRequestQueue::dequeue()
{
    QMutexLocker lock(&m_mutex);
    return m_requests.isEmpty() ? QString() : m_requests.takeFirst();
}

int IpcRequestQueue::count()
{
    QMutexLocker lock(&m_mutex);
    return int(m_requests.size());
}

void IpcRequestQueue::timeout()
{
    if (!m_handler)
        return;
    for (;;) {
        // The mutex is free again before the handler runs, so the server thread can keep adding
        // meanwhile.
        const QString request = dequeue();
        if (request.isEmpty())
            return;
        IpcRequest::Parsed p = IpcRequest::parse(request);
        if (p.command == QLatin1String("open")) {
            if (!p.hasMode)
                continue;
            m_handler->processIpcOpenRequest(p.mode, p.paths);
            m_handler->userNotify();
        } else if (p.command == QLatin1String("notify")) {
            m_handler->userNotify();
        }
    }
}
