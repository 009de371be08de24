#include "platform/cardwriter/CardWriterTransport.h"

#include <QElapsedTimer>

namespace {

// No card-writer driver is built for this platform: no device is attached.
class NoCardWriter final : public CardWriterTransport {
public:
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

CardWriterTransport* installed = nullptr;

} // namespace

CardWriterTransport::~CardWriterTransport() = default;

CardWriterTransport* CardWriterTransport::instance()
{
    static NoCardWriter none;
    return installed ? installed : &none;
}

void CardWriterTransport::setInstance(CardWriterTransport* transport)
{
    installed = transport;
}
