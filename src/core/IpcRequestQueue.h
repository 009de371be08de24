// Requests from a second start wait here, put in by the server thread, until
// the GUI thread's timer hands them to the main window.
#pragma once

#include "core/IpcRequestHandler.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

class IpcRequestQueue : public QObject {
    Q_OBJECT
public:
    explicit IpcRequestQueue(QObject* parent = nullptr);

    void startPolling();
    void enqueue(const QString* request);
    QString dequeue();
    int count();

    // Set once the main window exists; until then requests wait.
    void setHandler(IpcRequestHandler* handler) { m_handler = handler; }

public slots:
    void timeout();

private:
    QList<QString> m_requests;
    QTimer m_timer;
    QMutex m_mutex;
    IpcRequestHandler* m_handler = nullptr;
};
