// A card writer behind a fake hidraw node: a sysfs tree under a temporary
// folder names the node of the writer's USB ids, the node is the slave end of
// a pseudo-terminal in raw mode, and a thread on the master end hands every
// 65-byte output report to a simulated writer and writes each of its replies
// back as a 64-byte input report, as the kernel's hidraw driver does.
#pragma once

#include "platform/cardwriter/HidrawCardWriter.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

class HidrawRelay {
public:
    // The node is made with the given name; another hidraw device beside it
    // carries other ids.
    explicit HidrawRelay(SimulatedCardWriter& card, const QString& node = QStringLiteral("hidraw3"));
    ~HidrawRelay();

    HidrawCardWriter& writer() { return transport; }
    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }

private:
    void addDevice(const QString& name, const QByteArray& uevent);
    bool readReport(unsigned char* report);
    void run();

    QTemporaryDir root;
    SimulatedCardWriter& card;
    HidrawCardWriter transport;
    int master = -1;
    int slaveKeep = -1;
    std::mutex cardLock;
    std::atomic<bool> stop{false};
    std::thread relay;
};
