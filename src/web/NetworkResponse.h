// What a sender of asynchronous web requests hears back: the decoded reply,
// progress of large transfers, or that the request timed out. A receiver
// that goes away takes its requests and their queued deliveries with it
// (NetworkManager::forget), so no reply reaches a destroyed receiver.
#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

class NetworkResponse {
public:
    virtual ~NetworkResponse();
    // An empty map means the transfer failed.
    virtual void netFinished(QUrl url, QMap<QString, QVariant> reply) = 0;
    virtual void netProgress(QUrl url, qint64 received, qint64 total) = 0;
    virtual void netError(QUrl url, QString text) = 0;
};
