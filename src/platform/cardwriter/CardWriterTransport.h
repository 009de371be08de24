// The wire to the older machine line's USB card writer: a HID device that
// takes and gives 64-byte reports. The packet layer above speaks only
// through this interface; the process installs one transport at a time.
#pragma once

#include <QString>
#include <QtGlobal>

class CardWriterTransport {
public:
    // A report as the packet layer holds it: byte 0 is the report id (always
    // 0, not transmitted), bytes 1 to 64 travel.
    static constexpr int ReportSize = 65;

    // What receive() answers besides a transport error (negative).
    static constexpr int Received = 0;
    static constexpr int TimedOut = 1;

    virtual ~CardWriterTransport();

    // Opens the first device with these ids: 0, -1 when none is attached,
    // else the system's error.
    virtual int open(int vendorId, int productId) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Sends bytes 1 to 64 of `report` as one output report: 0 or an error.
    virtual int send(const unsigned char* report) = 0;

    // Waits at most `timeoutMs` for the next input report. Received: its 64
    // bytes are in report[1..64]; TimedOut: `report` is untouched; anything
    // else is the system's error.
    virtual int receive(unsigned char* report, int timeoutMs) = 0;

    // A monotonic clock in milliseconds that bounds the waits.
    virtual qint64 clockMs() const = 0;

    // Why the last open() failed although a device was there (no access to
    // it, say), in words for the user; empty otherwise.
    virtual QString problem() const { return {}; }

    // The installed transport; without one, the platform's own (the hidraw
    // node on Linux; elsewhere one that finds no device). The caller keeps
    // ownership; null restores the default.
    static CardWriterTransport* instance();
    static void setInstance(CardWriterTransport* transport);
};
