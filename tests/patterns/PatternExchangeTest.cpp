// The pattern exchange stream and the drag payload: bytes of both versions by
// hand, scrambled round trips, trimming, and streams that end too early.
#include "support/LogCapture.h"

#include "patterns/Pattern.h"
#include "patterns/PatternDrag.h"
#include "patterns/PatternExchange.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace patternexchangetest {

namespace {

QByteArray exchange(const Pattern& p, const QString& key, bool legacy)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    p.toPtr(stream, key, legacy);
    return bytes;
}

// Takes ownership of what fromPtr returns. The result is null for a refused stream, so callers
// must check it before use.
std::unique_ptr<Pattern> readBack(const QByteArray& bytes, const QString& key = QString(),
                                  const QString& name = "read")
{
    QDataStream stream(bytes);
    return std::unique_ptr<Pattern>(Pattern::fromPtr(stream, name, key));
}

std::vector<float> cells(const Pattern& p)
{
    // A missing body and a body without a grid both give an empty list.
    if (!p.body || !p.body->grid)
        return {};
    // The length is storedCells rather than width times height, because a reduced body holds fewer
    // cells than its size suggests and the copy would run past its end.
    return std::vector<float>(p.body->grid, p.body->grid + p.body->storedCells());
}

// The list must hold at least w * h values, row by row; its length is not checked here.
Pattern grid(int w, int h, const std::vector<float>& values)
{
    return Pattern("grid", w, h, values.data(), 0, 0, 0, 0, 0);
}

QByteArray hex(const char* text)
{
    // fromHex skips characters that are not hex digits, so the spaces in the test strings only
    // group the bytes for the reader.
    return QByteArray::fromHex(text);
}

// A device that hands out its bytes like a pipe: it cannot say how many remain.
class Pipe : public QIODevice {
public:
    explicit Pipe(QByteArray content) : data(std::move(content)) { open(QIODevice::ReadOnly); }
    // For a sequential device Qt counts only what it has already buffered as available, so a
    // reader cannot compare the promised cells with the bytes left.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // Limiting the copy to what is left keeps it inside the content. Once everything is handed
        // out, n is 0 and nothing more is copied.
        const qint64 n = std::min<qint64>(max, data.size() - pos);
        std::memcpy(out, data.constData() + pos, size_t(n));
        pos += n;
        return n;
    }
    // QIODevice declares this pure virtual, so it has to exist; -1 reports that writing fails.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data;
    // Hides QIODevice::pos() inside this class; it counts the bytes that readData has handed out.
    qint64 pos = 0;
};

} // namespace

TEST(PatternExchange, FloatingPointBytesByHand)
{
    LogCapture log;
    const QByteArray bytes = exchange(grid(2, 1, {1.0f, 2.0f}), QString(), false);
    // The header is four big-endian integers: version 2, width 2, height 1 and the rise in 1/128
    // inch, where 0x20 is 32 and 32 / 128 gives 0.25. The cells follow as little-endian floats, so
    // 1.0f, 0x3F800000, travels as 00 00 80 3F.
    EXPECT_EQ(bytes.toHex(' '), hex("00000002 00000002 00000001 00000020 0000803F 00000040").toHex(' '));
    EXPECT_TRUE(log.contains("using new floating point version"));

    const auto p = readBack(bytes);
    ASSERT_TRUE(p);
    EXPECT_EQ(cells(*p), (std::vector<float>{1, 2}));
    EXPECT_EQ(p->body->depth, 2);
    EXPECT_FLOAT_EQ(p->body->rise, 0.25f);
    EXPECT_EQ(p->name, "read");
}

TEST(PatternExchange, LegacyBytesOfANormalisedRelief)
{
    // Full scale travels as 16384; cells below 64 truncate to 0.
    Pattern p = grid(2, 2, {1048576, 0, 63, 640});
    p.body->rise = 0.3f;
    LogCapture log;
    const QByteArray bytes = exchange(p, QString(), true);
    EXPECT_TRUE(log.contains("using legacy version"));
    // The peak 1048576 becomes 16384, a division by 64, so 640 turns into 10 (000A) and 63 into 0.
    // The last row is written first: 0 and 10 come before 16384 and 0. The rise 0.3 * 128 = 38.4
    // is cut to 38, or 0x26.
    EXPECT_EQ(bytes.toHex(' '), hex("00000001 00000002 00000002 00000026 0000 000A 4000 0000").toHex(' '));

    const auto back = readBack(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(cells(*back), (std::vector<float>{16384, 0, 0, 10}));
    EXPECT_EQ(back->body->depth, 16384);
    EXPECT_FLOAT_EQ(back->body->rise, 38.0f / 128) << "the rise comes back rounded to 1/128 inch";
}

TEST(PatternExchange, LegacyKeepsSmallDepthsUnscaled)
{
    const QByteArray bytes = exchange(grid(2, 1, {16384, 100}), QString(), true);
    // The first 16 bytes are the header. A depth of 16384 is still written as it is, so 100 stays
    // 0x64.
    EXPECT_EQ(bytes.mid(16).toHex(' '), "40 00 00 64");
    // Values past 16 bits keep their low 16 bits; the reader takes them unsigned.
    Pattern wideGrid = grid(1, 1, {70000});
    // The depth is set low by hand to keep the scaling from starting. 70000 is 0x11170, and its
    // low 16 bits are 0x1170.
    wideGrid.body->depth = 100;
    const QByteArray wide = exchange(wideGrid, QString(), true);
    EXPECT_EQ(wide.mid(16).toHex(' '), "11 70");
    Pattern highGrid = grid(1, 1, {65535});
    highGrid.body->depth = 16384;
    const QByteArray high = exchange(highGrid, QString(), true);
    // All 16 bits are set here, so a signed read would give -1 instead of 65535.
    EXPECT_EQ(cells(*readBack(high)), std::vector<float>{65535});
}

TEST(PatternExchange, ScrambledRoundTrips)
{
    std::vector<float> values(7 * 5);
    // The values run from 1 to 1 + 34 * 401 = 13635. They are whole and below 16384, so the legacy
    // form neither scales nor truncates them, and none is 0, so no margin is trimmed. Both
    // versions can therefore be compared exactly.
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = float(1 + k * 401);
    const Pattern p = grid(7, 5, values);
    for (bool legacy : {false, true}) {
        const QByteArray plain = exchange(p, QString(), legacy);
        const QByteArray scrambled = exchange(p, "1234567890123", legacy);
        ASSERT_EQ(plain.size(), scrambled.size());
        EXPECT_EQ(plain.left(16), scrambled.left(16)) << "the header is never scrambled";
        EXPECT_NE(plain.mid(16), scrambled.mid(16));

        const auto same = readBack(scrambled, "1234567890123");
        ASSERT_TRUE(same);
        EXPECT_EQ(cells(*same), values) << "legacy " << legacy;
        // The key differs only in its last digit. The stream carries nothing that would reveal a
        // mismatch, so the reader returns a pattern with wrong heights and no error.
        const auto other = readBack(scrambled, "1234567890124");
        ASSERT_TRUE(other) << "a wrong key is no error";
        EXPECT_NE(cells(*other), values);
    }
}

TEST(PatternExchange, KeyThatIsNoNumberCarriesZeros)
{
    // None of the nine values is 0, so a grid that kept its heights would come back with nine
    // cells and could not be mistaken for the single 0.
    const Pattern p = grid(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    for (bool legacy : {false, true}) {
        const auto back = readBack(exchange(p, "12a", legacy), "12a");
        ASSERT_TRUE(back);
        // An all-zero grid trims to its corner cell.
        EXPECT_EQ(cells(*back), std::vector<float>{0});
        // Cells written without that key still read as zeros with it.
        const auto unkeyed = readBack(exchange(p, QString(), legacy), "12a");
        // This stream was written with its nine heights intact, so both the zeros and the trimming
        // arise while reading.
        ASSERT_TRUE(unkeyed);
        EXPECT_EQ(cells(*unkeyed), std::vector<float>{0});
    }
}

TEST(PatternExchange, EmptyMarginsAreTrimmed)
{
    // 4 x 3 with relief only in row 1, columns 1 and 2.
    const QByteArray bytes = exchange(grid(4, 3, {0, 0, 0, 0, 0, 5, 6, 0, 0, 0, 0, 0}), QString(), false);
    const auto back = readBack(bytes, QString(), "named");
    ASSERT_TRUE(back);
    // In a grid 4 wide, positions 5 and 6 are columns 1 and 2 of row 1, so a box of 2 x 1 remains.
    EXPECT_EQ(back->width(), 2);
    EXPECT_EQ(back->height(), 1);
    EXPECT_EQ(cells(*back), (std::vector<float>{5, 6}));
    EXPECT_TRUE(back->name.isEmpty()) << "a trimmed pattern carries no name";
}

TEST(PatternExchange, BodiesWithoutCells)
{
    EXPECT_EQ(exchange(Pattern("none"), QString(), false).toHex(' '),
              hex("00000002 00000000 00000000 00000000").toHex(' '));

    Pattern outline("outline");
    // The body has a size but no grid. The writer still has to send the 3 * 2 cells its header
    // promises, as zeros of 4 bytes each, or the stream would end too early for a reader.
    outline.body = new Pattern::Data(3, 2, nullptr, false);
    const QByteArray bytes = exchange(outline, QString(), false);
    EXPECT_EQ(bytes.size(), 16 + 6 * 4);
    EXPECT_EQ(bytes.mid(16), QByteArray(24, '\0'));
}

TEST(PatternExchange, ReducedBodiesTravelAtFullResolution)
{
    const float reduced[] = {100, 100, 100, 100};
    Pattern p = Pattern::makeReduced("r", 4, 3, reduced, 1, 100);
    const QByteArray bytes = exchange(p, QString(), false);
    EXPECT_EQ(bytes.left(12).toHex(' '), hex("00000002 00000004 00000003").toHex(' '));
    // Writing expands the body in place, although exchange takes the pattern by const reference,
    // so the caller's pattern is no longer reduced afterwards.
    EXPECT_EQ(p.body->reduceShift, 0);
    const auto back = readBack(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(cells(*back), std::vector<float>(12, 100));
}

TEST(PatternExchange, RefusedStreams)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each entry breaks one rule. 0x10000 * 0x8000 is 2^31, one more than a signed 32-bit count
    // can hold. 0x3E8 squared is a million cells, or 2000000 bytes in the legacy form, with 2
    // present. With just one side 0 the cell count is 0 and looks harmless, so the sides have to
    // be checked as well as their product.
    const Case cases[] = {
        {"version 3", hex("00000003 00000001 00000001 00000000 00000000")},
        {"negative version", hex("FFFFFFFF 00000001 00000001 00000000 00000000")},
        {"negative width", hex("00000002 FFFFFFFF 00000001 00000000")},
        {"negative height", hex("00000002 00000001 FFFFFFFE 00000000")},
        {"2^31 cells", hex("00000002 00010000 00008000 00000000")},
        {"header cut short", hex("00000002 00000001 0000")},
        {"cells cut short", hex("00000002 00000002 00000002 00000020 0000803F")},
        {"a million cells promised, one present", hex("00000001 000003E8 000003E8 00000020 0001")},
        {"no columns, 2^31 - 1 rows", hex("00000002 00000000 7FFFFFFF 00000000")},
        {"no columns, one row", hex("00000002 00000000 00000001 00000000")},
        {"no rows, five columns", hex("00000001 00000005 00000000 00000000")},
        {"no rows, 2^31 - 1 columns", hex("00000002 7FFFFFFF 00000000 00000000")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(readBack(c.bytes)) << c.what;

    // The empty grid (both sides 0) is what a pattern without cells writes.
    const auto empty = readBack(hex("00000002 00000000 00000000 00000000"));
    // Both sides 0 is the one case where an empty side is accepted, so a pattern without a body
    // survives the round trip.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width(), 0);
    EXPECT_EQ(empty->height(), 0);

    // A stream that cannot say what remains fails where its bytes end.
    Pipe pipe(hex("00000002 0000012C 0000012C 00000020") + QByteArray(100, '\1'));
    QDataStream stream(&pipe);
    // The header promises 300 x 300 floats, 360000 bytes, but only 100 follow. The failure shows
    // up during reading, and the caller gets null, so there is nothing to free.
    EXPECT_EQ(Pattern::fromPtr(stream, "p", QString()), nullptr);
}

TEST(PatternExchange, VersionZeroReadsAsFloats)
{
    // Version 0 takes the same path as version 2: 0x40 is 64, and 64 / 128 gives a rise of 0.5;
    // the bytes 00 00 20 41 are the little-endian float 10.
    const auto p = readBack(hex("00000000 00000001 00000001 00000040 00002041"));
    ASSERT_TRUE(p);
    EXPECT_EQ(cells(*p), std::vector<float>{10});
    EXPECT_FLOAT_EQ(p->body->rise, 0.5f);
}

TEST(PatternExchange, SixteenBitArraysAndFiles)
{
    const short values[] = {1, 2, 3, 4};
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // This overload writes the legacy version with the rise already in 1/128 inch: 16 gives
        // 0.125 on reading. The last row goes first, so 3 4 comes before 1 2.
        toPtr(stream, 2, 2, values, 16);
    }
    EXPECT_EQ(bytes.toHex(' '), hex("00000001 00000002 00000002 00000010 0003 0004 0001 0002").toHex(' '));

    QTemporaryDir dir;
    const QString path = dir.filePath("toFennimold_7.ptr");
    // The parameter is not const, hence the cast. The array itself is const, so savePtr must not
    // write through the pointer.
    savePtr(path, 2, 2, const_cast<short*>(values), 16);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // readAll has left the file at its end; without going back the pattern reader would find no
    // header.
    file.seek(0);
    QDataStream stream(&file);
    std::unique_ptr<Pattern> p(Pattern::fromPtr(stream, "hand-off", QString()));
    ASSERT_TRUE(p);
    EXPECT_EQ(cells(*p), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(p->body->rise, 0.125f);

    // A path that cannot be opened writes nothing and reports nothing.
    savePtr(dir.filePath("no/such/folder.ptr"), 2, 2, const_cast<short*>(values), 16);
}

TEST(PatternDrag, PayloadRoundTrip)
{
    Pattern p = grid(3, 2, {1, 2, 3, 4, 5, 6});
    p.name = "Acanthus";
    PatternDrag drag(p);
    ASSERT_TRUE(PatternDrag::canDecode(&drag));
    EXPECT_EQ(drag.formats(), QStringList{"application/vnd.tykworks.pat"});

    Pattern out("before");
    ASSERT_TRUE(PatternDrag::decode(&drag, &out));
    EXPECT_EQ(out.name, "Acanthus");
    EXPECT_EQ(cells(out), cells(p));
    // Decoding builds a body of its own, so later edits to the dropped pattern do not reach the
    // dragged one.
    EXPECT_NE(out.body, p.body);
}

TEST(PatternDrag, DataWithoutAPatternLeavesTheTarget)
{
    Pattern target = grid(1, 1, {9});
    // Remembered so that the test can show below that a failed decode has not replaced the body.
    Pattern::Data* body = target.body;

    QMimeData plain;
    plain.setText("not a pattern");
    EXPECT_FALSE(PatternDrag::canDecode(&plain));
    EXPECT_FALSE(PatternDrag::decode(&plain, &target));

    QMimeData broken;
    // The length is given because the data contains a zero byte, where a plain C string would end
    // after two bytes. Four bytes and the seven letters make 11.
    broken.setData("application/vnd.tykworks.pat", QByteArray("\x47\xFE\x00\x02garbage", 11));
    // canDecode looks only at the format name, so it accepts this data. Callers still have to
    // check the result of decode, which reads the content.
    EXPECT_TRUE(PatternDrag::canDecode(&broken));
    EXPECT_FALSE(PatternDrag::decode(&broken, &target));
    EXPECT_EQ(target.body, body);
    EXPECT_EQ(target.name, "grid");

    // A pattern without a relief cannot be written: no format at all.
    PatternDrag empty(Pattern("empty"));
    EXPECT_TRUE(empty.formats().isEmpty());
}

} // namespace patternexchangetest
