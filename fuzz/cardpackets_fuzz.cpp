// Reads the card writer's reply reports: every reply the packet layer receives comes from the input.
#include "link/CardWriterPackets.h"
#include "platform/cardwriter/CardWriterTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Answers each receive with the next 64 bytes of the input; then time-outs.
class ReplayTransport final : public CardWriterTransport {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Simulated time in milliseconds that only receive() moves forward, so a wait measured with
    // clockMs() runs out without any real delay.
    qint64 clock = 0;
    bool opened = false;

    int open(int, int) override { opened = true; return 0; }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    int send(const unsigned char*) override { return 0; }
    int receive(unsigned char* report, int timeoutMs) override
    {
        // A rest shorter than 64 bytes counts as no reply: 130 bytes of input give two replies,
        // and the last 2 bytes are never delivered. The clock moves by the full timeout, as if the
        // wait had really taken place.
        if (size < 64) {
            clock += timeoutMs;
            return TimedOut;
        }
        // Byte 0 of the report stays as the caller left it and the reply fills bytes 1 to 64, so
        // the buffer must hold at least 65 bytes.
        std::memcpy(report + 1, data, 64);
        data += 64;
        size -= 64;
        clock += 1;
        return Received;
    }
    qint64 clockMs() const override { return clock; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReplayTransport t;
    t.data = data;
    t.size = size;
    CardWriterTransport::setInstance(&t);
    if (FLS_init(0) == 0) {
        int n = 200;
        FLS_ref(0x40000, &n);
        n = 100;
        FLS_ref(0x40010, &n);
        const unsigned char bytes[130] = {};
        n = sizeof bytes;
        FLS_write(0x40020, bytes, &n);
        FLS_copy(0x40000, 0x50000, 64);
        quint32 sum = 0;
        FLS_cksum(0x40000, 70000, &sum);
        FLS_erase(0x40000);
        n = 64;
        FLS_ref(0x40000, &n);
    }
    FLS_close();
    // The transport lives on this call's stack, so the shared pointer must be cleared before
    // returning.
    CardWriterTransport::setInstance(nullptr);
    return 0;
}
