// Reads G-code programs as the G-code import does: the scan (tools, notes,
// statistics) and then the replay of every move into a sink.
#include "FuzzSupport.h"

#include "GCodeAgreementPrograms.h"
#include "importers/GCodeParser.h"
#include "importers/GCodeSink.h"

#include <cstddef>
#include <cstdint>

namespace {

class CountingSink : public GCodeSink {
public:
    bool move(const GCodeMove& m) override
    {
        ++moves;
        feeds += m.isFeed();
        return true;
    }
    void lift() override { ++lifts; }
    long long moves = 0, feeds = 0, lifts = 0;
};

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    // The programs that rs274 and the reader agree on.
    int n = 0;
    for (const gcodeprograms::AgreementProgram& p : gcodeprograms::kAgreement)
        seeds.add(QStringLiteral("agreement%1").arg(++n), QByteArray(p.text));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".nc"));
    if (path.isEmpty())
        return 0;
    static GCodeParser parser;
    QString error;
    parser.scan(path, &error, nullptr);
    // As the import does: the stock top of the build from the scan.
    parser.setStockTop(parser.stockTopZ());
    CountingSink sink;
    parser.replay(path, &sink, &error, nullptr);
    if (parser.isOpen())
        __builtin_trap(); // every pass closes its file
    return 0;
}
