// The firmware file interface over memory and over files.
#include "machine/stream/FioFile.h"
#include "machine/stream/FioMem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace fiotests {

using HB2::Fio;
using HB2::FioMem;

namespace {
// The vector is a temporary, so in calls such as write(bytes(66).data(), 66) it lives until the
// full expression ends; keeping the data() pointer for a later statement would leave it dangling.
std::vector<char> bytes(int n, char fill = 'a')
{
    return std::vector<char>(size_t(n), fill);
}
} // namespace

// One row of the table: act runs on a newly built FioMem, then length, position and state are
// compared with the last three numbers. A state of 0 stands for no error.
struct MemCase {
    const char* label;
    std::function<void(FioMem&)> act;
    int length, position, state;
};

TEST(FioMem, EdgeCases)
{
    const MemCase cases[] = {
        {"create without a buffer starts empty", [](FioMem& m) { m.open(Fio::MODE_CREATE); }, 0, 0, 0},
        {"66 bytes written",
         [](FioMem& m) {
             m.open(Fio::MODE_CREATE);
             m.write(bytes(66).data(), 66);
         },
         66, 66, 0},
        {"read reopens at 0",
         [](FioMem& m) {
             m.open(Fio::MODE_CREATE);
             m.write(bytes(66).data(), 66);
             m.close();
             m.open(Fio::MODE_READ);
         },
         66, 0, 0},
        {"append reopens at the end",
         [](FioMem& m) {
             m.open(Fio::MODE_CREATE);
             m.write(bytes(66).data(), 66);
             m.close();
             m.open(Fio::MODE_APPEND);
         },
         66, 66, 0},
        {"seek before the start clamps to 0",
         [](FioMem& m) {
             m.open(Fio::MODE_CREATE);
             m.write(bytes(66).data(), 66);
             m.seek(-5, Fio::FROM_START);
         },
         66, 0, 0},
        {"seek past the end clamps to the length",
         [](FioMem& m) {
             m.open(Fio::MODE_CREATE);
             m.write(bytes(66).data(), 66);
             m.seek(76, Fio::FROM_START);
         },
         66, 66, 0},
        {"write in read mode",
         [](FioMem& m) {
             m.open(Fio::MODE_CREATE);
             m.write(bytes(10).data(), 10);
             // The reopen comes without a close and still moves the position from 10 to 0. The
             // refused write answers 0, leaves all 10 bytes in place and shows only in state 4.
             m.open(Fio::MODE_READ);
             EXPECT_EQ(m.write("x", 1), 0);
         },
         10, 0, 4},
        {"read without a buffer", [](FioMem& m) { char c; EXPECT_EQ(m.read(&c, 1), 0); }, 0, 0, 2},
        {"seek without a buffer", [](FioMem& m) { m.seek(3, Fio::FROM_START); }, 0, 0, 2},
        {"a write before the end does not add length",
         [](FioMem& m) {
             m.open(Fio::MODE_CREATE);
             m.write(bytes(100).data(), 100);
             // Writing 20 bytes from position 10 ends at 30, inside the 100 already there, so only
             // the position changes; a write that added its count to the length would give 120.
             m.seek(10, Fio::FROM_START);
             m.write(bytes(20).data(), 20);
         },
         100, 30, 0},
    };
    for (const auto& c : cases) {
        // A new object for each row keeps the state left by one case, such as 2 or 4, out of the
        // next.
        FioMem m;
        c.act(m);
        EXPECT_EQ(m.length(), c.length) << c.label;
        EXPECT_EQ(m.tell(), c.position) << c.label;
        EXPECT_EQ(m.state(), c.state) << c.label;
    }
    FioMem fresh;
    fresh.open(Fio::MODE_CREATE);
    EXPECT_EQ(fresh.capacity(), 1024);
}

TEST(FioMem, ShortReadAnswersWhatIsThere)
{
    std::vector<char> data = bytes(100);
    FioMem m(data.data(), 100);
    ASSERT_EQ(m.open(Fio::MODE_READ), 0);
    std::vector<char> out(512);
    // A short read is not a failure of the call: it delivers the 100 bytes there are and records
    // the shortfall as state 3. The next read, already at the end, answers 0.
    EXPECT_EQ(m.read(out.data(), 512), 100);
    EXPECT_EQ(m.state(), 3);
    EXPECT_EQ(m.read(out.data(), 512), 0);
    EXPECT_TRUE(m.isEOF());
}

TEST(FioMem, CreateOverAnExistingBufferStartsEmpty)
{
    std::vector<char> data = bytes(300, 'z');
    FioMem m;
    // The 300 passed here describes the caller's buffer, not content to keep: create mode drops
    // the length to 0, so ten bytes written give 10 and not 300 or 310.
    ASSERT_EQ(m.open(data.data(), Fio::MODE_CREATE, 300), 0);
    m.write(bytes(10, 'n').data(), 10);
    EXPECT_EQ(m.length(), 10);
}

TEST(FioMem, GrowingAnAdoptedBufferLeavesTheCallersBytes)
{
    std::vector<char> data = bytes(8, 'c');
    FioMem m(data.data(), 8);
    ASSERT_EQ(m.open(Fio::MODE_APPEND), 0);
    // Append starts at 8, so 2000 more bytes need 2008 where the adopted buffer has 8. The growth
    // has to move to other storage and carry the old bytes along, since the vector's memory
    // belongs to the caller and may not be resized or freed here.
    ASSERT_EQ(m.write(bytes(2000, 'n').data(), 2000), 2000);
    EXPECT_EQ(std::string(data.data(), 8), "cccccccc");
    EXPECT_EQ(m.length(), 2008);
    EXPECT_EQ(std::string(m.data(), 9), "ccccccccn");
    EXPECT_EQ(m.data()[2007], 'n');
}

TEST(FioMem, LongRunsOfSmallWritesGrowGeometrically)
{
    FioMem m;
    m.open(Fio::MODE_CREATE);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(m.write("abcd", 4), 4);
    EXPECT_EQ(m.length(), 400000);
    // For 400000 stored bytes the limit is 801024: room for a capacity that doubles as it grows,
    // plus the 1024 bytes a new stream begins with.
    EXPECT_LT(m.capacity(), 2 * 400000 + 1024);
}

TEST(FioFile, CreateAppendReadBack)
{
    QTemporaryDir dir;
    // The array is named and declared before the FioFile, because its constData pointer is handed
    // to the object and used again in the checks down to the end.
    const QByteArray path = (dir.path() + "/stream.tvp").toUtf8();
    HB2::FioFile f(path.constData());
    EXPECT_STREQ(f.getFilename(), path.constData());
    ASSERT_EQ(f.open(Fio::MODE_CREATE), 0);
    EXPECT_EQ(f.write("hello", 5), 5);
    f.close();
    ASSERT_EQ(f.open(Fio::MODE_APPEND), 0);
    EXPECT_EQ(f.write(" card", 5), 5);
    f.close();
    ASSERT_EQ(f.open(Fio::MODE_READ), 0);
    EXPECT_EQ(f.length(), 10);
    char out[16] = {};
    // Sixteen bytes are asked for and ten arrive. The array was zeroed first, so the text is
    // terminated for the string comparison although the file holds no closing zero.
    EXPECT_EQ(f.read(out, 16), 10);
    EXPECT_STREQ(out, "hello card");
    EXPECT_EQ(f.state(), 3);
    // The seek has to work although the short read left state 3. Four back from the end of 10 is
    // offset 6, where "card" begins.
    EXPECT_EQ(f.seek(-4, Fio::FROM_END), 6);
    EXPECT_EQ(f.read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "card");
    f.close();
    EXPECT_TRUE(f.remove());
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(path)));
}

TEST(FioFile, WithoutAFile)
{
    HB2::FioFile f;
    EXPECT_STREQ(f.getFilename(), "<UNSET>");
    // Opening with no name set reports success and the lack of a file appears at the first read as
    // state 2, whereas a named file that can't be opened already fails in open with 1.
    EXPECT_EQ(f.open(Fio::MODE_READ), 0);
    char c;
    EXPECT_EQ(f.read(&c, 1), 0);
    EXPECT_EQ(f.state(), 2);
    HB2::FioFile missing("/nonexistent/folder/x.tvp");
    EXPECT_EQ(missing.open(Fio::MODE_READ), 1);
}

TEST(FioFile, NamesArePerObject)
{
    HB2::FioFile a("first.tvp");
    HB2::FioFile b("second.tvp");
    // Both objects are alive before either name is checked, so a name buffer shared between
    // objects would show "second.tvp" here.
    EXPECT_STREQ(a.getFilename(), "first.tvp");
    EXPECT_STREQ(b.getFilename(), "second.tvp");
}

} // namespace fiotests
