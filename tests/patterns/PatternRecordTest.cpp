// The pattern record and .ptn files: byte layout, round trips in one and two
// streams, shared bodies, digests, damaged input and every older version.
#include "support/LogStreamCapture.h"
#include "RecordBytes.h"

#include "core/Fio.h"
#include "core/Md5.h"
#include "core/RecordChecksumTrailer.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <vector>

namespace patternrecordtest {

namespace {

// Checks the pattern record from both ends: patterns are written to memory and compared or read
// back, and records built by hand with RecordBytes are fed to the loader. A record is a pattern
// head with the name, followed by a data record; in the newer versions the data record's header
// and detail each end in a digest trailer. One Fio remembers the bodies that passed through it, so
// tests of sharing must keep to one stream and to the order of writing. The last tests use files
// on disk, with replaced, refused and damaged ones among them.
QByteArray write(const Pattern& p, int version = 0)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(p.save(&fio, nullptr, version)) << qPrintable(fio.errorText);
    fio.close();
    return out;
}

// Keeps the error text beside the pattern, because a failed load returns an empty pattern and
// leaves the reason on the Fio, which is gone once read returns.
struct Read {
    Pattern pattern;
    QString error;
};

Read read(const QByteArray& bytes)
{
    // QBuffer wants a pointer to a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    Read r;
    r.pattern = Pattern::load(&fio);
    r.error = fio.errorText;
    return r;
}

// Empty when there is no body or its heights are not loaded. The count comes from storedCells and
// not from width times height, because a reduced body stores fewer cells than it shows: 5 x 3 at
// shift 1 holds only 6.
std::vector<float> cells(const Pattern& p)
{
    if (!p.body || !p.body->grid)
        return {};
    return std::vector<float>(p.body->grid, p.body->grid + p.body->storedCells());
}

QByteArray zlib(const QByteArray& plain)
{
    // compressBound gives room for the worst case. compress then overwrites size with the length
    // it really used, and out is cut to that.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
             uLong(plain.size()));
    out.resize(qsizetype(size));
    return out;
}

// A data record of versions 4 to 11 for a height field, head to detail digest.
QByteArray heightRecord(int version, int w, int h, int depth, const QByteArray& detail, unsigned flags = 0)
{
    RecordBytes r;
    r.u16(0x774F).u16(version).u32(0);
    // Kind, header code, rise as text, author, owner, uuid, id word, extra ids and detail code.
    // The flags word follows from version 7 on, so the flags argument has no effect on versions 4
    // to 6.
    r.u8(1).str("HC").str("0.5").str("").str("").str("ABC").u16(1).str("").str("DC");
    if (version >= 7)
        r.u32(flags);
    QImage thumb(2, 2, QImage::Format_ARGB32);
    thumb.fill(Qt::transparent);
    r.u32(0).u32(unsigned(w)).u32(unsigned(h)).u32(unsigned(depth)).image(thumb);
    r.trailerFrom(0);
    // Taken after the header's trailer, so that the second digest covers the detail alone.
    const qsizetype start = r.size();
    r.raw(detail);
    r.trailerFrom(start);
    return r.bytes;
}

// Puts a version 2 pattern head in front of a data record. The data's digests do not cover this
// head, which is why the data can be built on its own and appended.
QByteArray patternRecord(const QString& name, const QByteArray& data)
{
    RecordBytes r;
    r.u16(0x47FE).u16(2).str(name).raw(data);
    return r.bytes;
}

} // namespace

// Compares the writer's output with a record put together by hand, so that a change in field
// order, width or byte order shows up.
TEST(PatternRecord, BytesOfASmallPattern)
{
    const float values[] = {1.0f, 2.0f};
    Pattern p("ab", 2, 1, values, 0, 0, 0, 0, 0);
    // A new body gets fresh ids, which would change both the bytes and the header digest from run
    // to run, so fixed ones are set before writing.
    p.body->uuid = Base32("ABC");
    p.body->authorId = Base32();
    p.body->ownerId = Base32();
    p.body->headerCode = "HC";
    p.body->detailCode = "DC";
    const QByteArray got = write(p);

    RecordBytes want;
    want.u16(0x47FE).u16(2).str("ab");
    // The digest starts at the data record's magic number; the pattern's own magic, version and
    // name lie outside it.
    const qsizetype d1 = want.size();
    want.u16(0x774F).u16(9).u32(0);                   // head, first tag id
    want.u8(1).str("HC").str("0.25").str("").str(""); // kind, code, rise, author, owner
    want.str("ABC").u16(1).str("").str("DC").u32(2);  // uuid, id word, extra ids, code, flags (conform)
    want.u32(128).u32(2).u32(1).u32(2);               // resolution, width, height, depth
    // The thumbnail's PNG is the image library's; its place and length are ours.
    ASSERT_GT(got.size(), want.size() + 4);
    const QByteArray lengthBytes = got.mid(want.size(), 4);
    // Big-endian length of the PNG. Going through unsigned char matters: a plain char of 0x80 or
    // more can be negative, and its sign bits would spoil the OR.
    const unsigned png = (unsigned char)lengthBytes[0] << 24 | (unsigned char)lengthBytes[1] << 16 |
                         (unsigned char)lengthBytes[2] << 8 | (unsigned char)lengthBytes[3];
    // Length and picture are copied from the output, so the comparison says nothing about the PNG
    // itself but still checks the digest over it and all that follows.
    want.raw(got.mid(want.size(), 4 + qsizetype(png)));
    want.trailerFrom(d1);
    const qsizetype d2 = want.size();
    // 8 is the byte count of two floats. 1.0f is 3F800000 and 2.0f is 40000000; both are stored
    // low byte first, unlike the integers around them, which are big-endian.
    want.u32(8).raw(QByteArray::fromHex("0000803f00000040"));
    want.trailerFrom(d2);
    EXPECT_EQ(got.toHex(), want.bytes.toHex());

    const Read back = read(got);
    EXPECT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
    EXPECT_EQ(back.pattern.name, "ab");
    EXPECT_EQ(cells(back.pattern), std::vector<float>({1, 2}));
    // Set as "ABC" above: letter case makes no difference to a Base32.
    EXPECT_EQ(back.pattern.body->uuid, Base32("abc"));
    EXPECT_EQ(back.pattern.body->recordVersion, 9);
    EXPECT_FALSE(back.pattern.body->conform) << "a height field read from a record takes no conform hint";
}

// With no version asked for, save picks the one the body needs: 9 for plain heights, 10 for a
// reduced grid, 11 for a profile.
TEST(PatternRecord, NaturalVersionsAndRoundTrips)
{
    std::vector<float> v = {1, 2, 3, 4, 5, 6};
    Pattern plain("plain", 3, 2, v.data(), 0, 0, 0, 0, 0);
    plain.body->fullDepth = true;
    plain.body->rise = 0.75f;
    // Shift 1 halves both sides and rounds up, so 5 x 3 is stored as 3 x 2, which takes exactly
    // the six values of v.
    Pattern reduced = Pattern::makeReduced("reduced", 5, 3, v.data(), 1, 6);
    Pattern profiled = Pattern::makeProfiled("prof", 5, 3, v.data(), 1, {0, 0.5f, 1}, 1, 6, 6);
    struct Case {
        const Pattern* p;
        int version;
    };
    for (const Case& c : {Case{&plain, 9}, Case{&reduced, 10}, Case{&profiled, 11}}) {
        const QByteArray bytes = write(*c.p);
        // Finds the low byte of the data record's version: 4 bytes of pattern magic and version, 2
        // of name length, the name, then 3 more for the data magic and the version's high byte.
        // For "plain" that is 4 + 2 + 5 + 3 = 14.
        EXPECT_EQ((unsigned char)bytes[4 + 2 + c.p->name.size() + 3], c.version) << qPrintable(c.p->name);
        const Read back = read(bytes);
        ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
        EXPECT_EQ(cells(back.pattern), cells(*c.p));
        EXPECT_EQ(back.pattern.body->reduceShift, c.p->body->reduceShift);
        EXPECT_EQ(back.pattern.body->profile, c.p->body->profile);
        EXPECT_EQ(back.pattern.body->profileLow, c.p->body->profileLow);
        EXPECT_EQ(back.pattern.body->profileHigh, c.p->body->profileHigh);
        EXPECT_EQ(back.pattern.body->rise, c.p->body->rise);
        EXPECT_EQ(back.pattern.body->fullDepth, c.p->body->fullDepth);
        EXPECT_EQ(back.pattern.width(), c.p->width());
    }

    // Asked for version 9, a reduced body is expanded first.
    std::vector<float> expanded;
    // The expected heights have to be sampled before the write below, since afterwards the reduced
    // grid is gone from the body.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            expanded.push_back(reduced.body->sampleBicubic(x, y));
    const Read back = read(write(reduced, 9));
    ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
    EXPECT_EQ(back.pattern.body->reduceShift, 0);
    EXPECT_EQ(cells(back.pattern), expanded);
    // The pattern is passed as const, yet its body changes, so other patterns sharing that body
    // would see the full grid too.
    EXPECT_EQ(reduced.body->reduceShift, 0) << "the writer expands the body in place";

    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    EXPECT_FALSE(plain.save(&fio, nullptr, 6)) << "height fields are only written as raw floats";
}

TEST(PatternRecord, SharedBodyWrittenOnce)
{
    // 64 x 64 floats take 16384 bytes, so a second copy of the body could not hide within the 20
    // bytes allowed below.
    std::vector<float> v(64 * 64, 3.0f);
    Pattern a("a", 64, 64, v.data(), 0, 0, 0, 0, 0);
    // Copying a pattern shares its body; only the name is then made different.
    Pattern b(a);
    b.name = "b";
    QByteArray once = write(a);
    QByteArray both;
    {
        QBuffer buffer(&both);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(a.save(&fio, nullptr));
        ASSERT_TRUE(b.save(&fio, nullptr));
    }
    EXPECT_LT(both.size(), once.size() + 20) << "the second record holds only its name and tag";

    QBuffer buffer(&both);
    // Both loads use one Fio, because the tag in the second record refers to a body read earlier
    // from the same stream.
    Fio fio(buffer, Fio::Read);
    Pattern ra = Pattern::load(&fio);
    Pattern rb = Pattern::load(&fio);
    ASSERT_TRUE(fio.errorText.isEmpty()) << qPrintable(fio.errorText);
    EXPECT_EQ(ra.name, "a");
    EXPECT_EQ(rb.name, "b");
    EXPECT_EQ(ra.body, rb.body);
    // Exactly ra and rb: the Fio is still alive here and adds no count of its own.
    EXPECT_EQ(ra.body->refCount, 2);
}

// With two streams, save puts name and header into the first and the heights into the second. The
// detail part then starts with a magic number and version of its own, by which loadDetail can tell
// whether it fits the header.
TEST(PatternRecord, HeaderThenDetailFromTwoStreams)
{
    std::vector<float> v = {9, 8, 7, 6};
    Pattern p = Pattern::makeReduced("two", 4, 3, v.data(), 1, 9);
    QByteArray header, detail;
    {
        QBuffer hb(&header), db(&detail);
        Fio hf(hb, Fio::Write), df(db, Fio::Write);
        ASSERT_TRUE(p.save(&hf, &df));
    }
    // 000a is version 10, the one a reduced body needs.
    EXPECT_EQ(detail.left(5).toHex(), "774f000a01");
    EXPECT_TRUE(header.startsWith(QByteArray::fromHex("47fe0002") + QByteArray::fromHex("0003") + "two"));

    Pattern item("x");
    {
        QBuffer hb(&header);
        Fio hf(hb, Fio::Read);
        ASSERT_TRUE(item.loadHeader(&hf)) << qPrintable(hf.errorText);
    }
    EXPECT_EQ(item.name, "two");
    // After the header alone, size and shift are known but there are no heights, so the grid must
    // not be touched before loadDetail.
    EXPECT_EQ(item.body->grid, nullptr);
    EXPECT_EQ(item.width(), 4);
    EXPECT_EQ(item.body->reduceShift, 1);
    {
        QBuffer db(&detail);
        Fio df(db, Fio::Read);
        ASSERT_TRUE(item.loadDetail(&df)) << qPrintable(df.errorText);
    }
    EXPECT_EQ(cells(item), v);
    EXPECT_EQ(item.body->reduceShift, 1);

    // A detail part of another record version does not belong to this header.
    item.body->recordVersion = 9;
    // A new buffer starts again at the first byte. The detail still says version 10 while the
    // header now claims 9.
    QBuffer db(&detail);
    Fio df(db, Fio::Read);
    EXPECT_FALSE(item.loadDetail(&df));
    EXPECT_EQ(df.errorText, "Internal error: Detail doesn't match Header");
    EXPECT_EQ(cells(item), v) << "a failed detail read leaves the body as it was";

    // Drops the heights and keeps the header, so the size can still be asked for.
    EXPECT_TRUE(item.unloadDetail());
    EXPECT_EQ(item.body->grid, nullptr);
    EXPECT_EQ(item.width(), 4);
}

TEST(PatternRecord, DigestsAreChecked)
{
    const float values[] = {1.0f, 2.0f};
    const Pattern p("d", 2, 1, values, 0, 0, 0, 0, 0);
    const QByteArray good = write(p);

    // The header digest trailer sits right before the detail's byte count.
    QByteArray badHeader = good;
    // Counted from the end: 2 bytes of trailer length, its single digit, 8 bytes of floats and the
    // 4-byte count. The byte before detailAt is therefore the last digit of the header's trailer.
    const qsizetype detailAt = good.size() - 2 - 1 - 8 - 4; // trailer "2", floats, count
    // Makes sure that the trailer really is one character long; a longer one would shift detailAt.
    ASSERT_EQ(good.mid(good.size() - 3), QByteArray::fromHex("000132"));
    // The header holds fresh ids, so its digest varies: change its last digit to another one.
    badHeader[detailAt - 1] = good[detailAt - 1] == '3' ? '4' : '3';
    EXPECT_EQ(read(badHeader).error, "Header checksum failed on Pattern::Data load");

    QByteArray badDetail = good;
    // Only the trailer's digit changes, from '2' to '3'. The heights stay as written, so it is the
    // comparison of digests that fails.
    badDetail[good.size() - 1] = '3';
    const Read r = read(badDetail);
    EXPECT_EQ(r.error, "Detail checksum failed on Pattern::Data load");
    // The name had been read before the digest failed, but a failed load gives back neither name
    // nor body.
    EXPECT_EQ(r.pattern.body, nullptr);
    EXPECT_TRUE(r.pattern.name.isEmpty());
}

TEST(PatternRecord, DamagedInputFailsCleanly)
{
    std::vector<float> v(40, 2.0f);
    const QByteArray good = write(Pattern("t", 8, 5, v.data(), 0, 0, 0, 0, 0));
    // Tries each shorter length, from no bytes at all to one byte missing. Wherever the cut falls,
    // there must be an error text and no body.
    for (qsizetype n = 0; n < good.size(); ++n) {
        const Read r = read(good.left(n));
        EXPECT_EQ(r.pattern.body, nullptr) << n;
        EXPECT_FALSE(r.error.isEmpty()) << n;
    }

    struct Case {
        QByteArray bytes;
        QString error;
    };
    // wrongMagic goes wrong at the data record, newer at the pattern version, one above the 2 that
    // is written. badKind has kind 2 in a version 9 record, although a version 1 record may carry
    // that kind, as OldestVersions shows.
    RecordBytes wrongMagic, newer, badKind;
    wrongMagic.u16(0x47FE).u16(2).str("x").u16(0x1234).u16(9);
    newer.u16(0x47FE).u16(3);
    badKind.u16(0x47FE).u16(2).str("x").u16(0x774F).u16(9).u32(0).u8(2);
    // 20000 x 20000 claims 1.6 GB of heights that the stream does not hold.
    const QByteArray huge =
        patternRecord("h", heightRecord(9, 20000, 20000, 1, RecordBytes().u32(1600000000u).bytes));
    // 2 x 2 floats need 16 bytes, but the count says 4.
    const QByteArray lying = patternRecord("h", heightRecord(9, 2, 2, 1, RecordBytes().u32(4).bytes));
    // Sides whose cells reach 2^31, past what a pattern indexes: the fuzzer's
    // 2147382973 x 1458503685 made the length check overflow.
    const QByteArray fuzzed =
        patternRecord("h", heightRecord(9, 0x7FFE76BD, 0x56EF0005, 1, RecordBytes().u32(4).bytes));
    // 65536 x 32768 is exactly 2^31, one more than a 32-bit int holds, so the limit itself is
    // already refused.
    const QByteArray atCap = patternRecord("h", heightRecord(9, 65536, 32768, 1, RecordBytes().u32(4).bytes));
    RecordBytes oldAtCap;
    // The same sides in the version 0 layout, to show that the limit holds for old records as
    // well.
    oldAtCap.u16(0x774F).u16(0).u32(0).u8(0).str("0.5").u32(65536).u32(32768).u32(4).raw("abcd");
    // An empty error text means that any error will do. In the last two cases the detail is no
    // zlib stream: one holds the bytes "abc", the other nothing.
    const Case cases[] = {
        {wrongMagic.bytes, Fio::corruptedText()},
        {newer.bytes, Fio::newerVersionText()},
        {badKind.bytes, Fio::newerVersionText()},
        {huge, QString()}, // the stream ends long before
        {lying, "Internal error: length mismatch"},
        {fuzzed, Fio::corruptedText()},
        {atCap, Fio::corruptedText()},
        {patternRecord("h", oldAtCap.bytes), Fio::corruptedText()},
        {patternRecord("z", heightRecord(6, 2, 2, 1, RecordBytes().u32(3).raw("abc").bytes)),
         "Decompression Failure"},
        {patternRecord("z", heightRecord(6, 2, 2, 1, RecordBytes().u32(0).bytes)), "Decompression Failure"},
    };
    for (const Case& c : cases) {
        const Read r = read(c.bytes);
        if (c.error.isEmpty())
            EXPECT_FALSE(r.error.isEmpty());
        else
            EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.pattern.body, nullptr);
    }
}

TEST(PatternRecord, OlderHeightVersions)
{
    // Versions 6 to 8: 16-bit big-endian heights, rescaled when deeper than full scale.
    const QByteArray be16 = QByteArray::fromHex("0004000200010000");
    // The count in front is the compressed length, not the number of cells or of unpacked bytes.
    const QByteArray v6 = RecordBytes().u32(unsigned(zlib(be16).size())).raw(zlib(be16)).bytes;
    // Versions 4 and 5: 8-bit heights.
    const QByteArray b8 = QByteArray::fromHex("05060708");
    const QByteArray v4 = RecordBytes().u32(unsigned(zlib(b8).size())).raw(zlib(b8)).bytes;
    struct Case {
        int version;
        int depth;
        QByteArray detail;
        std::vector<float> want;
        int wantDepth;
        bool fullDepth;
    };
    // Version 6 has depth 2097152, twice the full scale of 1048576, so its heights are halved: 4
    // and 2 become 2 and 1. The height 1 stays 1 instead of dropping to 0, which would turn relief
    // into an empty cell, and 0 stays 0.
    const Case cases[] = {
        {4, 9, v4, {5, 6, 7, 8}, 9, false},
        {5, 9, v4, {5, 6, 7, 8}, 9, false},
        {6, 2097152, v6, {2, 1, 1, 0}, 1048576, false},
        {7, 4, v6, {4, 2, 1, 0}, 4, true},
        {8, 1048576, v6, {4, 2, 1, 0}, 1048576, true},
    };
    for (const Case& c : cases) {
        // Flag 1 is passed for all versions, but only 7 and 8 have a flags word to hold it, so
        // fullDepth stays false for 4 to 6.
        const Read r = read(patternRecord("old", heightRecord(c.version, 2, 2, c.depth, c.detail, 1)));
        ASSERT_TRUE(r.error.isEmpty()) << c.version << ": " << qPrintable(r.error);
        EXPECT_EQ(cells(r.pattern), c.want) << c.version;
        EXPECT_EQ(r.pattern.body->depth, c.wantDepth) << c.version;
        EXPECT_EQ(r.pattern.body->fullDepth, c.fullDepth) << c.version;
        EXPECT_EQ(r.pattern.body->recordVersion, c.version);
        EXPECT_EQ(r.pattern.body->thumb, nullptr) << "a blank stored thumbnail is dropped";
        EXPECT_EQ(r.pattern.body->uuid, Base32("ABC"));
    }
}

TEST(PatternRecord, OldestVersions)
{
    QImage thumb(2, 2, QImage::Format_ARGB32);
    // An opaque colour, because a blank thumbnail would be dropped on loading and the check for
    // one below would fail.
    thumb.fill(QColor(200, 100, 50));
    const QByteArray plain = QByteArray::fromHex("01020304");
    struct Case {
        int version;
        QByteArray data;
    };
    // In these records kinds 0 and 2 are followed by plain height bytes, kinds 3 and 4 by a length
    // and zlib data. Kinds 2 and 4 also carry one more number, 77, ahead of the size; the checks
    // below do not look at it.
    RecordBytes v0, v1, v2, v3, v3list;
    v0.u16(0x774F).u16(0).u32(0).u8(0).str("0.5").u32(2).u32(2).u32(4).raw(plain);
    v1.u16(0x774F).u16(1).u32(0).u8(2).str("0.5").u32(77).u32(2).u32(2).u32(4).raw(plain);
    v2.u16(0x774F).u16(2).u32(0).u8(3).str("0.5").u32(2).u32(2).u32(4).image(thumb);
    v2.u32(unsigned(zlib(plain).size())).raw(zlib(plain));
    // With no listed values the check value is 0 and not 2 + 2 = 4, and the record still loads.
    v3.u16(0x774F).u16(3).u32(0).u8(4).str("0.5").u16(0).u32(0).u32(77).u32(2).u32(2).u32(4).image(thumb);
    v3.u32(unsigned(zlib(plain).size())).raw(zlib(plain));
    // The listed values and the check value agree with the size: 10 + 20 + 2 + 2.
    v3list.u16(0x774F).u16(3).u32(0).u8(0).str("0.5").u16(2).u32(10).u32(20).u32(34).u32(2).u32(2).u32(4);
    v3list.image(thumb).raw(plain);
    for (const Case& c : {Case{0, v0.bytes}, Case{1, v1.bytes}, Case{2, v2.bytes}, Case{3, v3.bytes},
                          Case{3, v3list.bytes}}) {
        const Read r = read(patternRecord("oldest", c.data));
        ASSERT_TRUE(r.error.isEmpty()) << c.version << ": " << qPrintable(r.error);
        EXPECT_EQ(cells(r.pattern), std::vector<float>({1, 2, 3, 4})) << c.version;
        EXPECT_EQ(r.pattern.body->rise, 0.5f);
        EXPECT_EQ(r.pattern.body->depth, 4);
        // The records above hold no resolution and no uuid, so the loader fills in 128 and leaves
        // the uuid empty.
        EXPECT_EQ(r.pattern.body->resolution, 128);
        EXPECT_TRUE(r.pattern.body->uuid.isEmpty());
        EXPECT_FALSE(r.pattern.body->conform);
        EXPECT_EQ(r.pattern.body->thumb != nullptr, c.version >= 2) << c.version;
    }

    RecordBytes badList, longList, kind7;
    // The check value should be 10 + 2 + 2 = 14, but 11 is written.
    badList.u16(0x774F).u16(3).u32(0).u8(0).str("0.5").u16(1).u32(10).u32(11).u32(2).u32(2).u32(4);
    badList.image(thumb).raw(plain);
    // Claims 1000 values and ends there. The answer is the corrupted text and not a premature end,
    // so the count itself is refused.
    longList.u16(0x774F).u16(3).u32(0).u8(0).str("0.5").u16(1000);
    kind7.u16(0x774F).u16(2).u32(0).u8(7).str("0.5");
    EXPECT_EQ(read(patternRecord("x", badList.bytes)).error, Fio::corruptedText());
    EXPECT_EQ(read(patternRecord("x", longList.bytes)).error, Fio::corruptedText());
    EXPECT_EQ(read(patternRecord("x", kind7.bytes)).error, Fio::newerVersionText());
}

// Version 1 shares whole patterns by tag, where version 2 shares only bodies, so a repeated record
// brings back the name as well.
TEST(PatternRecord, SharedPatternRecordOfVersionOne)
{
    RecordBytes r;
    // First occurrence: tag 0, ignored int, name, data record (tag 1).
    r.u16(0x47FE).u16(1).u32(0).u32(0).str("first");
    // The body's tag is 1 because the pattern record has already taken 0 in this stream. One cell
    // of height 9 follows as a single byte.
    r.u16(0x774F).u16(0).u32(1).u8(0).str("0.5").u32(1).u32(1).u32(9).raw(QByteArray(1, 9));
    // Later occurrence: the tag only.
    r.u16(0x47FE).u16(1).u32(0);
    QBuffer buffer(&r.bytes);
    Fio fio(buffer, Fio::Read);
    Pattern a = Pattern::load(&fio);
    Pattern b = Pattern::load(&fio);
    ASSERT_TRUE(fio.errorText.isEmpty()) << qPrintable(fio.errorText);
    EXPECT_EQ(a.name, "first");
    EXPECT_EQ(b.name, "first");
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(cells(b), std::vector<float>({9}));
}

TEST(PatternRecord, TextReliefWithoutOutlineIsWrittenAsVersionSeven)
{
    Pattern p("words");
    p.body = new Pattern::Data(0, 0, nullptr, false);
    p.body->text = new QString("Oak");
    p.body->font = new QFont("Serif", 20);
    p.body->align = 2;
    p.body->arcDegrees = 30;
    p.body->spacing = 5;
    p.body->renderMode = Pattern::Outline;
    p.body->conform = true;
    // Has to exist before write, since the message is logged during the save.
    LogStreamCapture log;
    const QByteArray bytes = write(p);
    EXPECT_TRUE(log.text().contains("pattern save: \"Oak\" has no vector data -- its detail never loaded.  "
                                    "Writing the pre-v8 text format (v7) instead of failing the save."));
    const Read r = read(bytes);
    // Falling back to version 7 must still give a complete record: the text and its settings are
    // read back below without any outline.
    ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
    ASSERT_NE(r.pattern.body->text, nullptr);
    EXPECT_EQ(*r.pattern.body->text, "Oak");
    EXPECT_EQ(r.pattern.body->font->family(), "Serif");
    EXPECT_EQ(r.pattern.body->align, 2);
    EXPECT_EQ(r.pattern.body->arcDegrees, 30);
    EXPECT_EQ(r.pattern.body->renderMode, Pattern::Outline);
    EXPECT_TRUE(r.pattern.body->conform);
    EXPECT_EQ(r.pattern.body->recordVersion, 7);
    // One offset per character, from the spacing, which is written as 0.
    EXPECT_EQ(r.pattern.body->points, QList<QPoint>(3, QPoint(0, 0)));

    RecordBytes badMode;
    badMode.u16(0x774F).u16(7).u32(0).u8(0).str("HC").str("0.5").str("").str("").str("").u16(1).str("").str(
        "");
    // The byte 3 is the render mode. It is refused before the loader gets to the digest trailer,
    // which this record does not have.
    badMode.u32(0).str("A").str(QFont("Serif").toString()).u32(0).u32(0).u8(3).u32(0).u32(0);
    EXPECT_EQ(read(patternRecord("x", badMode.bytes)).error, "Internal error: Unknown RenderMode");
}

TEST(PatternFile, SaveLoadAndNameOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rose.ptn");
    std::vector<float> v = {1, 2, 3, 4};
    const Pattern p("Rose", 2, 2, v.data(), 0, 0, 0, 0, 0);
    ASSERT_TRUE(p.save(path));
    // Hidden files are listed too, so that a temporary file left behind by the save would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"rose.ptn"}));

    Pattern loaded;
    ASSERT_TRUE(loaded.load(path, true));
    EXPECT_EQ(loaded.name, "Rose");
    EXPECT_EQ(loaded.itemName, "Rose");
    EXPECT_EQ(cells(loaded), v);

    Pattern headerOnly;
    // With false only the header is read, which leaves the grid null and makes the next save fail.
    ASSERT_TRUE(headerOnly.load(path, false));
    EXPECT_EQ(headerOnly.body->grid, nullptr);
    EXPECT_FALSE(headerOnly.save(dir.filePath("h.ptn"))) << "a relief without its heights is not saved";

    QString name;
    EXPECT_TRUE(Pattern::readNameOnly(path, &name));
    EXPECT_EQ(name, "Rose");

    const QString v1 = dir.filePath("v1.ptn");
    QFile f(v1);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A version 1 head has a tag and an ignored number before the name. readNameOnly turns it down
    // even though a name is there.
    f.write(RecordBytes().u16(0x47FE).u16(1).u32(0).u32(0).str("old").bytes);
    f.close();
    // Still holds "Rose" from above; without clearing it, the last check could not show that a
    // refused file leaves no name behind.
    name.clear();
    EXPECT_FALSE(Pattern::readNameOnly(v1, &name));
    EXPECT_TRUE(name.isEmpty());
}

TEST(PatternFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.ptn");
    std::vector<float> v = {5, 6};
    ASSERT_TRUE(Pattern("Keep", 2, 1, v.data(), 0, 0, 0, 0, 0).save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // Both forms of save, with and without a version, must report failure and leave the target's
    // bytes alone, with no extra file next to it.
    EXPECT_FALSE(Pattern("No body").save(path));
    EXPECT_FALSE(Pattern("No body").save(path, 9));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.ptn"}));

    Pattern bad;
    QFile broken(dir.filePath("broken.ptn"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Half of a valid file, so the load starts well and then runs out of bytes.
    broken.write(before.left(before.size() / 2));
    broken.close();
    EXPECT_FALSE(bad.load(broken.fileName(), true));
    EXPECT_EQ(bad.body, nullptr);
}

// A relief large enough that its heights move in one block while a helper
// thread digests them: the file holds the same bytes as a record written in
// small steps to memory, its detail worked out by hand, and it loads back.
TEST(PatternFile, LargeReliefFileBytesAndRoundTrip)
{
    constexpr int w = 512, h = 300;
    std::vector<float> v(size_t(w) * h);
    // Scatters the heights below full scale and adds a half to every third one: k = 3 gives 3 x
    // 7919 + 0.5 = 23757.5. Whole parts below 2^20 plus one binary place fit a float exactly, so
    // the comparisons need no tolerance.
    for (size_t k = 0; k < v.size(); ++k)
        v[k] = float((k * 7919) % 1048576) + (k % 3 == 0 ? 0.5f : 0.0f);
    const Pattern p("Big", w, h, v.data(), 1048576, 0, 0, 0, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("big.ptn");
    // The second save replaces the first file.
    ASSERT_TRUE(p.save(path));
    ASSERT_TRUE(p.save(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"big.ptn"}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    f.close();
    // Both sides come from the same p and so hold the same ids. EXPECT_EQ would print more than
    // 600 kB on a mismatch, hence EXPECT_TRUE.
    EXPECT_TRUE(file == write(p)) << "the file and the record written to memory differ";

    // The detail: the byte count, the heights as little-endian floats, the digest trailer of both.
    RecordBytes detail;
    detail.u32(unsigned(v.size() * 4));
    for (const float x : v)
        detail.floatLE(x);
    Md5 md5;
    // Digests the count and the heights, so it has to run before the trailer is appended to the
    // same buffer.
    md5.addBlock(reinterpret_cast<const unsigned char*>(detail.bytes.constData()), unsigned(detail.size()));
    detail.str(RecordChecksumTrailer::fromDigest(md5.finish()));
    ASSERT_GT(file.size(), detail.size());
    // The detail is the last part of the file, so it can be compared without knowing how long the
    // header is.
    EXPECT_TRUE(file.right(detail.size()) == detail.bytes) << "the detail's bytes differ";

    Pattern loaded;
    ASSERT_TRUE(loaded.load(path, true));
    EXPECT_EQ(loaded.name, "Big");
    EXPECT_TRUE(cells(loaded) == v);

    struct Case {
        QByteArray bytes;
        QString error;
        const char* label;
    };
    QByteArray flipped = file;
    // Half the detail's length back from the end lies in the midst of the heights. Flipping one
    // bit there keeps all lengths right, so only the digest can tell.
    flipped[file.size() - detail.size() / 2] = char(flipped[file.size() - detail.size() / 2] ^ 0x10);
    const Case cases[] = {
        {flipped, "Detail checksum failed on Pattern::Data load", "a height changed"},
        {file.left(file.size() - detail.size() / 2), "Premature end-of-file", "cut inside the heights"},
    };
    for (const Case& c : cases) {
        const QString damaged = dir.filePath("damaged.ptn");
        QFile out(damaged);
        // Both cases use one file name and the second is shorter, so the file has to be emptied
        // first; the rest of the old bytes would otherwise make up for the cut.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        // Loads through a Fio of its own instead of by path, because the exact error text is
        // wanted.
        Fio fio(damaged, Fio::Read);
        const Pattern r = Pattern::load(&fio);
        EXPECT_EQ(fio.errorText, c.error) << c.label;
        EXPECT_EQ(r.body, nullptr) << c.label;
    }
}

} // namespace patternrecordtest
