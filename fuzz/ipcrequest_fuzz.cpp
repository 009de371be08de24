// Reads what a second start of the program sends over the single-instance link: the admission of a request
// line against the expected proof, its log form, and the queue's reading of an admitted line (command, mode,
// percent-encoded paths).
#include "FuzzSupport.h"

#include "core/IpcRequest.h"

#include <cstddef>
#include <cstdint>

namespace {
// Any fixed proof: the harness signs its seeds with the same.
const QByteArray kProof = IpcRequest::proof("fuzz-instance-token", "0123456789abcdef0123456789abcdef");
} // namespace

HB_FUZZ_SEEDS(seeds)
{
    auto chomp = [](QByteArray line) {
        line.chop(1); // the line feed the link strips
        return line;
    };
    seeds.add(QStringLiteral("open"),
              chomp(IpcRequest::openLine(kProof, 3, {QStringLiteral("/home/a/Oak leaf.hbp")})));
    seeds.add(QStringLiteral("open-paths"),
              chomp(IpcRequest::openLine(
                  kProof, 0, {QStringLiteral("/tmp/a,b.hbp"), QStringLiteral("/tmp/\u00e9t\u00e9\n.ptn")})));
    seeds.add(QStringLiteral("notify"), chomp(IpcRequest::commandLine(kProof, QStringLiteral("notify"))));
    seeds.add(QStringLiteral("greeting"),
              QByteArray("Hobbelstane 1.0 (pid 12) 0123456789abcdef0123456789abcdef"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(IpcRequest::MaxLineBytes))
        return 0;
    const QByteArray line = FuzzSupport::bytes(data, size);
    IpcRequest::forLog(line);
    IpcRequest::challengeOf(QString::fromLatin1(line));
    const QString admitted = IpcRequest::admit(line, kProof);
    // The queue reads what was admitted; a refused line is read too, as a
    // line from a link without a proof would be.
    IpcRequest::parse(admitted);
    IpcRequest::parse(QString::fromLatin1(line));
    return 0;
}
