// The G-code files of a compile run through rs274, LinuxCNC's stand-alone
// RS-274/NGC interpreter (unpacked by scripts/install-deps): a controller
// must accept every file and make exactly the moves of the tool paths.
#include "GCodeFixture.h"
#include "Rs274.h"

#include "compiler/OperationGenerator.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace gcodeinterpretertest {

using namespace gcodefx;
using rs274::interpret;
using rs274::Canon;
using rs274::RsRun;

namespace {

QStringList startingWith(const QStringList& lines, const char* prefix)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String(prefix)))
            out << l;
    return out;
}

class GCodeInterpreter : public ::testing::Test {
protected:
    OperationGenerator gen;
    void SetUp() override { Piece::setGenerator(&gen); }
    void TearDown() override { Piece::setGenerator(nullptr); }
};

} // namespace

TEST_F(GCodeInterpreter, AWrongWordFails)
{
    REQUIRE_RS274();
    QTemporaryDir dir;
    struct Row {
        const char* text;
        int exitCode;
    } rows[] = {{"G20\nG0 Z0.25\nF60\nG1 X1.5 Y2 Z-0.1\nM2\n", 0},
                {"G20\nG0 Z0.25\nF60\nG1 X1.5 Ynan\nM2\n", 1}};
    for (const Row& row : rows) {
        const QString path = dir.filePath(QStringLiteral("t.nc"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(row.text);
        f.close();
        const RsRun run = interpret(path);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.text << run.errors.toStdString();
    }
}

// A board with a relief, a vector cut and a drill hole, two bits: every file
// runs, and the interpreter moves exactly through the stream's points.
TEST_F(GCodeInterpreter, ABoardCompiledWithGCodeOutput)
{
    REQUIRE_RS274();
    struct Row {
        const char* label;
        bool metric;
    } rows[] = {{"inches", false}, {"metric", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QJsonObject m = baseMachine();
        m.insert(QStringLiteral("toolChange"), QJsonArray{QStringLiteral("M6 T%toolnumber (%toolname)\n")});
        m.insert(QStringLiteral("spindle-dwell"), 1.5);
        writeDefinition(QStringLiteral("TestMill"), m);
        // 12 x 8 in at 32 units per inch, or 300 x 200 mm at 10 per cm.
        auto board = row.metric ? std::make_unique<Board>(10, 300, 200, 19, Board::Metric,
                                                          QStringLiteral("Sign"), false, false, false, false)
                                : gcodeBoard();
        board->setGenerateGCodeOutput(true);
        board->setGCodeMachineType(QStringLiteral("TestMill"));
        const double upi = board->unitsPerInch();

        auto relief = feedBit(7, QStringLiteral("Ball (1/8)"), Bit::Ballnose);
        relief->description.maxPass = 1.0f;
        for (auto& carve : relief->description.carve)
            carve.stepover = 25;
        auto cutter = feedBit(8, QStringLiteral("Flat 1/4"), Bit::Endmill);
        cutter->description.maxPass = 0.25f;

        QList<int> times;
        Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
        script.addBoard(board.get(), BOARD_FLAT);
        script.addFace(0);
        Piece* p = script.piece(0);

        // A 16 x 16 cell bowl of the relief bit.
        auto* e = new RasterElement(p, p->addBit(relief.get()));
        const int cells = 16;
        e->xMin = 8, e->xMax = 8 + cells, e->yMin = 8, e->yMax = 8 + cells;
        e->cellsX = cells, e->cellsY = cells;
        e->quality = QUALITY_GOOD;
        e->heights.resize(cells * cells);
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells; ++x)
                e->heights[y * cells + x] = int16_t(
                    std::lround((0.05 + 0.01 * std::min({x, y, cells - 1 - x, cells - 1 - y})) * 16 * upi));
        p->addElement(e);
        // A vector cut 0.2 in deep and a drill hole 0.3 in deep.
        script.vectorBegin(cutter.get(), 0, 0);
        for (int i = 0; i < 4; ++i)
            script.vectorOptimal(upi * (2 + i), upi * (3 + 0.5 * i), 0.2 * upi, 0);
        script.vectorEnd();
        script.drill(0, cutter.get(), 0.25 * upi, 6 * upi, 5 * upi, 0.3 * upi, 0);

        const QByteArray bytes = script.data();
        ASSERT_FALSE(bytes.isEmpty()) << script.errorText().toStdString();
        const auto points = streamPoints(bytes);
        ASSERT_GT(points.size(), 10u);

        const QString file = gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc");
        const QStringList lines = linesOf(file);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(QJsonDocument::fromJson(
                        readText(gcodeFolder() + QStringLiteral("/Sign_Front_Best.camotics")).toUtf8())
                        .isObject());

        const RsRun run = interpret(file);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

        // Each point is one straight feed: X = x, Y = board length - y,
        // Z = -depth, in the file's units.
        const double unit = row.metric ? 25.4 : 1.0;
        const double length = board->faceHeightUnits(0) / upi * unit;
        const auto feeds = run.of("STRAIGHT_FEED");
        ASSERT_EQ(feeds.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_GE(feeds[i].args.size(), 3u);
            EXPECT_NEAR(feeds[i].args[0], points[i][0] * unit, 1e-4 * unit);
            EXPECT_NEAR(feeds[i].args[1], length - points[i][1] * unit, 1e-4 * unit);
            EXPECT_NEAR(feeds[i].args[2], -points[i][2] * unit, 1e-4 * unit);
        }

        // Every F word of the file reaches the controller, in order.
        std::vector<double> fWords;
        for (const QString& l : startingWith(lines, "F"))
            fWords.push_back(word(l, QLatin1Char('F')));
        // (M2 resets the feed after the last move.)
        size_t lastFeed = 0;
        for (size_t i = 0; i < run.calls.size(); ++i)
            if (run.calls[i].name == QLatin1String("STRAIGHT_FEED"))
                lastFeed = i;
        std::vector<double> rates;
        for (size_t i = 0; i < lastFeed; ++i)
            if (run.calls[i].name == QLatin1String("SET_FEED_RATE") && !run.calls[i].args.empty())
                rates.push_back(run.calls[i].args[0]);
        ASSERT_EQ(rates.size(), fWords.size());
        for (size_t i = 0; i < rates.size(); ++i)
            EXPECT_NEAR(rates[i], fWords[i], 1e-4);
        for (double r : rates)
            EXPECT_GT(r, 0);

        // The program whose emulation gives the carve time runs every move at
        // the feed the controller runs it at.
        {
            double feed = 0;
            size_t k = 0;
            for (const Canon& c : run.calls) {
                if (c.name == QLatin1String("SET_FEED_RATE") && !c.args.empty()) {
                    feed = c.args[0];
                } else if (c.name == QLatin1String("STRAIGHT_FEED") && k < points.size()) {
                    SCOPED_TRACE(k);
                    EXPECT_NEAR(points[k][3] * 60 * unit, feed, 1e-3 * unit);
                    ++k;
                }
            }
            EXPECT_EQ(k, points.size());
        }

        // Two tools, each loaded once, each spindle start after its speed.
        const auto changes = run.of("CHANGE_TOOL");
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].args, std::vector<double>{1});
        EXPECT_EQ(changes[1].args, std::vector<double>{2});
        EXPECT_EQ(run.of("SET_SPINDLE_SPEED").size(), 2u);
        EXPECT_EQ(run.of("DWELL").size(), 2u);
        EXPECT_EQ(run.of("STRAIGHT_TRAVERSE").size(), size_t(startingWith(lines, "G0").size()));
    }
}

// A bit name that tries to add a line of its own stays in its comment.
TEST_F(GCodeInterpreter, ABitNameAddsNoMotion)
{
    REQUIRE_RS274();
    QJsonObject m = baseMachine();
    m.insert(QStringLiteral("toolChange"), QJsonArray{QStringLiteral("M6 T%toolnumber (%toolname)\n")});
    writeDefinition(QStringLiteral("TestMill"), m);
    auto board = gcodeBoard();
    auto bit = feedBit(1, QStringLiteral("Flat)\nG0 Z-5\n(%toolnumber"));
    OneCompile c(board.get(), 0);
    c.useBit(bit.get());
    c.output({{1, 1, 0.1f}, {2, 1, 0.1f}});
    c.finish();
    const QString file = gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc");
    const RsRun run = interpret(file);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const auto traverses = run.of("STRAIGHT_TRAVERSE");
    // The opening and closing moves, and the block's three.
    EXPECT_EQ(traverses.size(), 7u);
    for (const Canon& t : traverses)
        EXPECT_GE(t.args.at(2), 0.0);
    EXPECT_EQ(run.of("STRAIGHT_FEED").size(), 2u);
}

} // namespace gcodeinterpretertest

namespace gcodeinterpretertest {

// A drill and a spiral hole through the real generators, levels entered at
// each peck: as the controller reads the file, every move that descends more
// than ten times its horizontal travel runs at the bit's plunge feed, and
// every move at the feed the machine program carries for its point, so that
// the program's carve time is the file's.
TEST_F(GCodeInterpreter, HolesPlungeAtThePlungeFeed)
{
    REQUIRE_RS274();
    writeDefinition(QStringLiteral("TestMill"), baseMachine());
    struct Row {
        const char* label;
        double diameter; // inches; the bit is 1/4 in
    } rows[] = {{"drill", 0.25}, {"spiral hole", 0.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto board = gcodeBoard();
        const double upi = board->unitsPerInch();
        auto bit = feedBit(8, QStringLiteral("Flat 1/4"), Bit::Endmill);
        // Feeds whose single-precision values are not their decimals.
        bit->description.vectorVel = {0.1f, 1.7f, 0.3f, 0.85f, 0.0f, 0.0f};
        bit->description.plungeVel = 0.7f;
        bit->description.maxPass = 0.125f;
        QList<int> times;
        Script4 script(QStringLiteral("Sign"), 0, 0, QUALITY_GOOD, &times);
        script.addBoard(board.get(), BOARD_FLAT);
        script.addFace(0);
        script.drill(0, bit.get(), row.diameter * upi, 6 * upi, 5 * upi, 0.5 * upi, 0.125 * upi);
        const QByteArray bytes = script.data();
        ASSERT_FALSE(bytes.isEmpty()) << script.errorText().toStdString();
        const auto points = streamPoints(bytes);

        const QString file = gcodeFolder() + QStringLiteral("/Sign_Front_Best.nc");
        const RsRun run = interpret(file);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        double feed = 0, x = 0, y = 0, z = 0;
        size_t moves = 0, plunges = 0;
        for (const Canon& c : run.calls) {
            if (c.name == QLatin1String("SET_FEED_RATE") && !c.args.empty()) {
                feed = c.args[0];
            } else if ((c.name == QLatin1String("STRAIGHT_TRAVERSE") ||
                        c.name == QLatin1String("STRAIGHT_FEED")) &&
                       c.args.size() >= 3) {
                const double horizontal = std::hypot(c.args[0] - x, c.args[1] - y);
                const double descent = z - c.args[2];
                if (c.name == QLatin1String("STRAIGHT_FEED")) {
                    SCOPED_TRACE(moves);
                    if (descent > 10 * horizontal) {
                        EXPECT_DOUBLE_EQ(feed, 42.0);
                        ++plunges;
                    }
                    // The program's feed for the same point.
                    ASSERT_LT(moves, points.size());
                    EXPECT_NEAR(points[moves][3] * 60.0, feed, 1e-4);
                    ++moves;
                }
                x = c.args[0], y = c.args[1], z = c.args[2];
            }
        }
        EXPECT_EQ(moves, points.size());
        // A plunge into each of the four levels at least.
        EXPECT_GE(plunges, 4u);
        // The feeds as the bit gives them: no float noise.
        for (const QString& l : startingWith(linesOf(file), "F")) {
            const double f = word(l, QLatin1Char('F'));
            EXPECT_NEAR(f * 1000, std::round(f * 1000), 1e-6) << l.toStdString();
        }
    }
}

} // namespace gcodeinterpretertest
