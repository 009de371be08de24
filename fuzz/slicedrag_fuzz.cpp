// Reads the payload of a piece dragged in the slicing wizard's tree (one token).
#include "FuzzSupport.h"
#include "slicer/StlDragPayload.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    quint64 token = 0;
    // Only exactly one token decodes, and it encodes back to the same bytes.
    if (StlDragPayload::decode(input, &token) &&
        (input.size() != StlDragPayload::Size || StlDragPayload::encode(token) != input))
        std::abort();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("token"), StlDragPayload::encode(0x0123456789abcdefULL));
    seeds.add(QStringLiteral("zero"), StlDragPayload::encode(0));
    seeds.add(QStringLiteral("short"), QByteArray::fromHex("01020304"));
}
