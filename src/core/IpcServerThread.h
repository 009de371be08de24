// The first instance's end of the single-instance link: a loopback server on
// its own thread that greets each connection, checks the request line and
// queues what it accepts.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class IpcRequestQueue;
class QTcpSocket;

class IpcServerThread : public QThread {
    Q_OBJECT
public:
    explicit IpcServerThread(IpcRequestQueue* queue, QObject* parent = nullptr);
    ~IpcServerThread() override;

    // "HBserver 1.0", or "HBserver Beta 1.0" on the beta line.
    static QString getServerTag();
    static QString getServerTag(bool beta);
    // "Hobbelstane 6.0 (<tag>)\n"; each connection's greeting adds its
    // challenge before the line feed.
    static QString getVersion();

    void stopServer();
    // The port it listens on; 0 while it is not listening.
    quint16 port() const { return m_port.load(); }

protected:
    void run() override;

private:
    void serve(QTcpSocket* socket, const QByteArray& expectedProof);

    IpcRequestQueue* m_queue;
    std::atomic<bool> stopRequested{false};
    std::atomic<quint16> m_port{0};
};
