// A card writer behind a fake hidraw node: a sysfs tree under a temporary
// folder names the node of the writer's USB ids, the node is the slave end of
// a pseudo-terminal in raw mode, and the master end hands every 65-byte
// output report to a simulated writer and writes each of its replies back as
// a 64-byte input report, as the kernel's hidraw driver does. The relay runs
// on the caller's thread, each time the transport waits for a report, so the
// simulated writer is never shared between threads.
#pragma once

#include "platform/cardwriter/HidrawCardWriter.h"
#include "platform/cardwriter/SimulatedCardWriter.h"

#include <QString>
#include <QTemporaryDir>


class HidrawRelay {
public:
    // The node is made with the given name; another hidraw device beside it
    // carries other ids.
    explicit HidrawRelay(SimulatedCardWriter& card, const QString& node = QStringLiteral("hidraw3"));
    ~HidrawRelay();

    HidrawCardWriter& writer() { return transport; }
    QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }

private:
    // The hidraw transport that lets the device answer before it waits.
    class Pumped : public HidrawCardWriter {
    public:
        Pumped(HidrawRelay& relay, const QString& sysfs, const QString& dev)
            : HidrawCardWriter(sysfs, dev)
            , relay(relay)
        {
        }
        int receive(unsigned char* report, int timeoutMs) override
        {
            relay.pump();
            return HidrawCardWriter::receive(report, timeoutMs);
        }

    private:
        HidrawRelay& relay;
    };

    void addDevice(const QString& name, const QByteArray& uevent);
    // Hands every whole report waiting on the master end to the writer.
    void pump();

    QTemporaryDir root;
    SimulatedCardWriter& card;
    Pumped transport;
    int master = -1;
    int slaveKeep = -1;
    unsigned char pending[CardWriterTransport::ReportSize] = {};
    int pendingBytes = 0;
};
