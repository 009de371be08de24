// One connection attempt of a second start to a possible first instance.
#pragma once

#include <QString>
#include <QTcpSocket>

class IpcClient;

class IpcClientSocket : public QTcpSocket {
    Q_OBJECT
public:
    IpcClientSocket(IpcClient* client, const QString& address, quint16 port);
    ~IpcClientSocket() override;

    quint16 port;
    QString received;

private slots:
    void onConnected();
    void onReadyRead();
    void connectionClosed();
    void socketError(QAbstractSocket::SocketError error);
    void onBytesWritten(qint64 bytes);

private:
    void retire();

    IpcClient* m_client;
};
