// Any text reads to its end: a file without line ends, numbers of any
// length, exponents, random bytes and mutations of a real program each end
// with a result or an error, in bounded memory.
#include "Absent.h"
#include "GCodeTestSupport.h"

#include <QRandomGenerator>

#include <fstream>
#include <string>

using namespace gcodetest;

namespace {

// Peak resident memory of this process since the last reset, in bytes (the
// kernel's high-water mark, which writing 5 to clear_refs resets).
bool resetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    // The write sits in the stream's buffer until flushed, so without this a refusal by the kernel
    // would not show in the result. A file that could not be opened gives false as well.
    f.flush();
    return bool(f);
}

// The key includes its colon, as in "VmRSS:", because whole words are compared. The kernel gives
// kB, so 2048 becomes 2097152 bytes. A missing key or file gives -1.
long long statusBytes(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string word;
    while (f >> word)
        if (word == key) {
            long long kb = 0;
            f >> kb;
            return kb * 1024;
        }
    return -1;
}

// Both passes over a file, whatever it holds: each ends, with a result or an
// error, and leaves no file open.
void bothPasses(const QString& path, GCodeParser& parser)
{
    QString error;
    const bool scanned = parser.scan(path, &error, nullptr);
    EXPECT_FALSE(parser.isOpen());
    EXPECT_LE(parser.stats().notes.size(), GCodeParser::MaxNotes);
    if (!scanned) {
        EXPECT_FALSE(error.isEmpty());
    }
    CountingSink sink;
    // The replay must succeed even when the scan has refused the same file, and the same parser
    // object has to be usable for it.
    EXPECT_TRUE(parser.replay(path, &sink, &error, nullptr));
    EXPECT_FALSE(parser.isOpen());
}

TEST(GCodeHostile, SixtyFourMiBWithoutALineEnd)
{
    Programs programs;
    const QString path = programs.path(QStringLiteral("long.nc"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray chunk;
        while (chunk.size() < (1 << 20))
            chunk += "G1 X1.5 Y-2 Z-0.1 (c) ";
        // The text repeats every 22 bytes, which does not divide 1 MiB, so the chunk is cut to
        // size to make 64 writes come to exactly 64 MiB. Writing in chunks also keeps the test's
        // own memory small.
        chunk.truncate(1 << 20);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(f.write(chunk), chunk.size());
    }
    GCodeParser parser;
    if (!resetPeak())
        HB_ABSENT("the peak memory cannot be reset here (/proc/self/clear_refs)");
    // Read after the reset, so that the difference below covers the two passes alone and not a
    // higher peak from earlier in the process.
    const long long before = statusBytes("VmRSS:");
    QString error;
    ASSERT_TRUE(parser.scan(path, &error, nullptr)) << error.toStdString();
    CountingSink sink;
    ASSERT_TRUE(parser.replay(path, &sink, &error, nullptr));
    const long long peak = statusBytes("VmHWM:");
    ASSERT_GT(before, 0);
    // 16 MiB is a quarter of the file, so a reader that held the whole line in memory would fail.
    EXPECT_LT(peak - before, 16LL << 20) << "peak " << peak << ", before " << before;

    // One line, its first 64 KiB parsed, the rest skipped as no lines.
    EXPECT_EQ(parser.stats().lines, 1);
    // The line repeats its G1 thousands of times within the part that is parsed, yet one line
    // makes one move, and the replay has to agree with the scan.
    EXPECT_EQ(parser.stats().cuttingMoves, 1);
    EXPECT_TRUE(parser.stats().notes.contains(QStringLiteral("line 1: line too long; the rest was ignored")));
    EXPECT_EQ(sink.moves, 1);
}

TEST(GCodeHostile, TheRestOfALongLineIsNoNewLine)
{
    Programs programs;
    // The rest would read as a move to X 9 were it taken for a line.
    const QByteArray program = "G20\nG1 Z-0.1 (" + QByteArray(100000, 'a') + ") X9\nG1 X2\n";
    GCodeParser parser;
    const QString path = programs.write(program);
    ASSERT_TRUE(parser.scan(path, nullptr, nullptr));
    EXPECT_EQ(parser.stats().lines, 3);
    EXPECT_EQ(parser.stats().notes,
              QStringList{QStringLiteral("line 2: line too long; the rest was ignored")});
    RecordingSink sink;
    ASSERT_TRUE(parser.replay(path, &sink, nullptr, nullptr));
    const auto moves = sink.moves();
    ASSERT_EQ(moves.size(), 2u);
    // The first move is the plunge on the long line, still at X 0; the second comes from the line
    // after it, which must be read as usual.
    EXPECT_DOUBLE_EQ(moves[0].endX, 0);
    EXPECT_DOUBLE_EQ(moves[1].endX, 2);
}

// A line of exactly 64 KiB is not too long.
TEST(GCodeHostile, ALineAtTheLimit)
{
    Programs programs;
    QByteArray line = "G1 X3 Z-0.1 ;";
    line += QByteArray(GCodeParser::MaxLineBytes - line.size(), 'c');
    GCodeParser parser;
    // The text alone fills the limit, so the carriage return is one byte past it and must not
    // count towards the length.
    ASSERT_TRUE(parser.scan(programs.write("G20\n" + line + "\r\nG1 X4\n"), nullptr, nullptr));
    EXPECT_EQ(parser.stats().lines, 3);
    EXPECT_TRUE(parser.stats().notes.isEmpty());
}

TEST(GCodeHostile, NumbersOfAnyLength)
{
    struct Row {
        const char* label;
        QByteArray program;
        double x;
    } rows[] = {
        {"a million digits", "G20 G1 Z-1 X" + QByteArray(1000000, '7') + "\nG1 Y1\n", 0},
        {"60,000 digits in one line", "G20 G1 Z-1 X" + QByteArray(60000, '9') + "\nG1 Y1\n", 0},
        {"60,000 digits after the point", "G20 G1 Z-1 X0." + QByteArray(60000, '0') + "1\nG1 Y1\n", 0},
        {"an exponent", "G20 G1 Z-1 X1e999\nG1 Y1\n", 1},
        {"a number of points", "G20 G1 Z-1 X" + QByteArray(5000, '.') + "\nG1 Y1\n", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Programs programs;
        GCodeParser parser;
        const QString path = programs.write(row.program);
        bothPasses(path, parser);
        RecordingSink sink;
        ASSERT_TRUE(parser.replay(path, &sink, nullptr, nullptr));
        const auto moves = sink.moves();
        // A number that cannot be used costs neither move: the first line still plunges to Z -1
        // and the second still goes to Y 1.
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_DOUBLE_EQ(moves[0].endX, row.x);
        EXPECT_DOUBLE_EQ(moves[1].endY, 1);
    }
}

TEST(GCodeHostile, RandomBytes)
{
    // The fixed seed gives the same bytes on every run, so the round number in the trace is enough
    // to repeat a failure.
    QRandomGenerator random(159);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes(1 + int(random.bounded(200000)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        // Some rounds in the alphabet of G-code, which reaches further.
        if (round % 2) {
            static const char alphabet[] = "GXYZIJKRFSTMN0123456789.-+ ()\n;%#O";
            // One less than sizeof leaves out the string's terminating null.
            for (char& c : bytes)
                c = alphabet[random.bounded(int(sizeof alphabet - 1))];
        }
        Programs programs;
        GCodeParser parser;
        bothPasses(programs.write(bytes), parser);
    }
}

TEST(GCodeHostile, MutationsOfARealProgram)
{
    const QByteArray program =
        "%\n(T1 1/4 END MILL)\nG20 G90 G17 G94\nT1 M6\nS18000 M3\nG0 Z0.25\nG0 X0 Y0\n"
        "G1 Z-0.125 F30\nG1 X1 Y0.5\nG2 X3 Y0.5 R1.25\nG3 X1 Y0.5 I-1 J0\nG91 G1 X0.5\n"
        "G90 G92 X0 Y0\nG90.1 G2 X2 Y0 I2 J1\nG81 X1 Y1 Z-0.2 R0.1\nX2\nG80\n"
        "G28 X0 Y0\nG10 L2 P1 X0\nT2 (60 DEG V-BIT)\nG0 Z1\nM5\nM30\n%\n";
    QRandomGenerator random(252);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        QByteArray bytes = program;
        const int edits = 1 + int(random.bounded(8));
        // Picking a position needs at least one byte. Eight removals take at most 80 bytes, so
        // this program cannot run empty, but a much shorter one could.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = int(random.bounded(int(bytes.size())));
            switch (random.bounded(5)) {
            case 0: bytes[at] = char(random.bounded(256)); break;
            case 1: bytes.remove(at, 1 + int(random.bounded(10))); break;
            case 2:
                bytes.insert(at, QByteArray(1 + int(random.bounded(40)), char(random.bounded(256))));
                break;
            // Copies up to 30 bytes from one place to another, which puts valid words where they
            // do not belong; mid() gives fewer near the end.
            case 3: bytes.insert(at, bytes.mid(int(random.bounded(int(bytes.size()))), 30)); break;
            // Written without an exponent, this is a run of up to about 300 digits, which may land
            // inside a word or another number.
            default: bytes.insert(at, QByteArray::number(random.generateDouble() * 1e300, 'f', 0)); break;
            }
        }
        Programs programs;
        GCodeParser parser;
        bothPasses(programs.write(bytes), parser);
    }
}

} // namespace
