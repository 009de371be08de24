// Reads package archives (".pkg"): the header, the digest trailer and every entry, unpacked into a scratch folder.
#include "FuzzSupport.h"

#include "core/Md5.h"
#include "link/Packager.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

QByteArray utf16be(const QString& s)
{
    QByteArray b;
    for (const QChar c : s) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xFF));
    }
    return b;
}

QByteArray sealed(const QByteArray& body)
{
    Md5 md5;
    md5.reset();
    md5.addBlock(reinterpret_cast<const unsigned char*>(body.constData()), unsigned(body.size()));
    return body + QByteArray::fromHex("00000040") + utf16be(md5.finish());
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("empty"), sealed(QByteArray::fromHex("4842504b0000000100000000")));
    seeds.add(QStringLiteral("one"),
              sealed(QByteArray::fromHex("4842504b00000001000000010000000e0061002f0062002e00740078007400000002") + "hi"));
    seeds.add(QStringLiteral("two"),
              sealed(QByteArray::fromHex("4842504b0000000100000002000000020078000000030041424300000006007300"
                                         "2f00790000000179")));
    // Past what the archive holds: a count of 2^31 - 1 entries, and an entry stating 2^31 - 1 bytes.
    seeds.add(QStringLiteral("overcount"),
              sealed(QByteArray::fromHex("4842504b000000017fffffff00000002007800000003414243")));
    seeds.add(QStringLiteral("oversize"),
              sealed(QByteArray::fromHex("4842504b0000000100000001000000020078" "7fffffff") + "ABC"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // The digest stops almost every changed input before the entries, so
    // each input is also read with a trailer made to fit.
    const QByteArray input = FuzzSupport::bytes(data, size);
    static QTemporaryDir scratch;
    const QString destination = scratch.path() + QStringLiteral("/dest");
    for (const QByteArray& bytes : {input, size > 68 ? sealed(input.left(input.size() - 68)) : QByteArray()}) {
        if (bytes.isEmpty())
            continue;
        const QString archive = FuzzSupport::file(bytes, QStringLiteral(".pkg"));
        if (archive.isEmpty())
            return 0;
        Packager packager(archive);
        packager.unpackage(destination);
        QDir(destination).removeRecursively();
    }
    return 0;
}
