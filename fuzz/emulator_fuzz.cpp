// Reads newer-line programs as the carve-time emulator does: the record dump, and a whole emulated run (the input gets a valid CRC-32 trailer so that the records are reached).
#include "machine/host/Emulator.h"
#include "machine/stream/Crc32.h"
#include "machine/stream/StreamFormat.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {
// The emulation plans a servo point per emulated millisecond, so its time
// follows the carve's length; a program's own bound (a longest move per four
// of its bytes) allows days. Lowered to 50 minutes of motion, a run ends as
// the bound ends any, through the same code, within the input's time.
constexpr qint64 kTickBudget = 3'000'000;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Emulator::limitTicks(kTickBudget);
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        Emulator dump(raw);
        dump.info();
    }
    // The stream's magic, then the input, then its checksum.
    const QByteArray magic(reinterpret_cast<const char*>(StreamFormat::MAGIC), 4);
    QByteArray body = raw.startsWith(magic) ? raw : magic + raw;
    HB2::Crc32 crc;
    crc.update(body.constData(), size_t(body.size()));
    const uint32_t v = crc.getCrc32();
    body.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    Emulator run(body);
    run.run(Emulator::QUAL_DRAFT);
    return 0;
}
