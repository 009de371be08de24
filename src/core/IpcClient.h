// A second start's end of the single-instance link: finds this edition's
// first instance on the loopback ports and hands it a request.
#pragma once

#include "core/IpcRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class IpcClientSocket;
class QEventLoop;

class IpcClient : public QObject {
    Q_OBJECT
public:
    // Tries every port at once and waits up to 3 s for a server to answer.
    IpcClient();
    // The sockets count themselves off the client as they go, so they go
    // while it is still whole.
    ~IpcClient() override;

    bool connected() const { return !chosen.isNull(); }
    bool sendOpenRequest(IpcRequestMode mode, QList<QString>& paths);
    bool sendRequest(const QString& command);

    QPointer<IpcClientSocket> chosen;
    int pending = 0;
    // A socket calls this when it is chosen or gives up: ends the wait of the
    // constructor once a server answered or no attempt is left.
    void progress();

private:
    bool settled() const;
    QEventLoop* m_waiting = nullptr;
    bool sendLine(const QByteArray& line);
};
