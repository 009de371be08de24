// The older machine line's USB card writer on Linux: the kernel's hidraw
// node of the device, found through sysfs by its vendor and product ids,
// carrying 64-byte reports (the report id 0 is written before each output
// report and never read back).
#pragma once

#include "platform/cardwriter/CardWriterTransport.h"

#include <QElapsedTimer>
#include <QString>

class HidrawCardWriter : public CardWriterTransport {
public:
    // The folders to look in: sysfs (for "class/hidraw/*/device/uevent")
    // and the device folder holding the nodes of the same names.
    explicit HidrawCardWriter(QString sysfsRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"));
    ~HidrawCardWriter() override;

    int open(int vendorId, int productId) override;
    void close() override;
    bool isOpen() const override { return fd >= 0; }
    int send(const unsigned char* report) override;
    int receive(unsigned char* report, int timeoutMs) override;
    qint64 clockMs() const override { return clock.elapsed(); }
    QString problem() const override { return why; }

    // The node of the first hidraw device with these ids, empty when none.
    QString findNode(int vendorId, int productId) const;

protected:
    // Opens the node for reading and writing: its descriptor, or minus the
    // system's error number.
    virtual int openNode(const QString& node);

private:
    QString sysfs;
    QString dev;
    int fd = -1;
    QString why;
    QElapsedTimer clock;
};
