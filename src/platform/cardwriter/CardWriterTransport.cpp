/*
 * Picks the transport that callers talk to: the one given to setInstance(), else a platform
 * default built on first use and kept until the process ends. Outside Linux that default answers
 * every open, send and receive with -1.
 */
#include "platform/cardwriter/CardWriterTransport.h"

#include "platform/cardwriter/HidrawCardWriter.h"

#include <QElapsedTimer>

namespace {

#ifndef Q_OS_LINUX
// No card-writer driver is built for this platform: no device is attached.
class NoCardWriter final : public CardWriterTransport {
public:
    // The clock must run even without a device, as elapsed() is undefined on a timer never
    // started.
    NoCardWriter() { clock.start(); }
    int open(int, int) override { return -1; }
    void close() override {}
    bool isOpen() const override { return false; }
    int send(const unsigned char*) override { return -1; }
    int receive(unsigned char*, int) override { return -1; }
    qint64 clockMs() const override { return clock.elapsed(); }

private:
    QElapsedTimer clock;
};
#endif

CardWriterTransport* installed = nullptr;

} // namespace

CardWriterTransport::~CardWriterTransport() = default;

CardWriterTransport* CardWriterTransport::instance()
{
    if (installed)
        return installed;
#ifdef Q_OS_LINUX
    static HidrawCardWriter hidraw;
    return &hidraw;
#else
    static NoCardWriter none;
    return &none;
#endif
}

void CardWriterTransport::setInstance(CardWriterTransport* transport)
{
    // Only the pointer is kept, so the transport must outlive its installation.
    installed = transport;
}
