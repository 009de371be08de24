// Agreement with rs274, LinuxCNC's interpreter: for programs in both units,
// both distance modes, both arc-centre modes, with G92, arcs by radius and by
// centre both ways and drilling cycles, every feed the controller makes is
// one of our feed moves, in order, with the same end point, arc centre and
// turning sense.
#include "GCodeAgreementPrograms.h"
#include "GCodeTestSupport.h"
#include "Rs274.h"

#include <cmath>

using namespace gcodetest;

namespace {

// rs274 prints its canonical calls in the current coordinate system (the G92
// shift apart, in SET_G92_OFFSET) and in the current units, with four
// decimals: the programs use numbers exact at four decimals in their unit.
struct ControllerFeed {
    bool arc;
    double x, y, z;
    double cx, cy;
    int turn; // -1 clockwise, +1 counter-clockwise
};

std::vector<ControllerFeed> controllerFeeds(const rs274::RsRun& run)
{
    std::vector<ControllerFeed> out;
    double scale = 1; // inches per unit
    double ox = 0, oy = 0, oz = 0;
    for (const rs274::Canon& c : run.calls) {
        if (c.name == QLatin1String("USE_LENGTH_UNITS")) {
            scale = c.text.contains(QLatin1String("MM")) ? 1 / 25.4 : 1;
        } else if (c.name == QLatin1String("SET_G92_OFFSET") && c.args.size() >= 3) {
            ox = c.args[0] * scale, oy = c.args[1] * scale, oz = c.args[2] * scale;
        } else if (c.name == QLatin1String("STRAIGHT_FEED") && c.args.size() >= 3) {
            out.push_back(
                {false, c.args[0] * scale + ox, c.args[1] * scale + oy, c.args[2] * scale + oz, 0, 0, 0});
        } else if (c.name == QLatin1String("ARC_FEED") && c.args.size() >= 6) {
            out.push_back({true, c.args[0] * scale + ox, c.args[1] * scale + oy, c.args[5] * scale + oz,
                           c.args[2] * scale + ox, c.args[3] * scale + oy, c.args[4] < 0 ? -1 : 1});
        }
    }
    return out;
}

// The controller's count of feeds is checked too, so that a silent run
// cannot pass.
class Rs274Agreement : public ::testing::TestWithParam<gcodeprograms::AgreementProgram> {};

TEST_P(Rs274Agreement, EveryFeedMatches)
{
    REQUIRE_RS274();
    const gcodeprograms::AgreementProgram& c = GetParam();
    Programs programs;
    const QString path = programs.write(c.text, QStringLiteral("agree.ngc"));
    const rs274::RsRun run = rs274::interpret(path);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const std::vector<ControllerFeed> expected = controllerFeeds(run);
    ASSERT_EQ(expected.size(), size_t(c.feeds));

    GCodeParser parser;
    QString error;
    ASSERT_TRUE(parser.scan(path, &error, nullptr)) << error.toStdString();
    RecordingSink sink;
    ASSERT_TRUE(parser.replay(path, &sink, &error, nullptr)) << error.toStdString();
    std::vector<GCodeMove> feeds;
    for (const GCodeMove& m : sink.moves())
        if (m.isFeed())
            feeds.push_back(m);
    ASSERT_EQ(feeds.size(), expected.size());
    for (size_t i = 0; i < feeds.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "feed " << i << " (line " << feeds[i].line << ")");
        const GCodeMove& m = feeds[i];
        const ControllerFeed& e = expected[i];
        EXPECT_EQ(m.type != GCodeMove::Straight, e.arc);
        EXPECT_NEAR(m.endX, e.x, 1e-6);
        EXPECT_NEAR(m.endY, e.y, 1e-6);
        EXPECT_NEAR(m.endZ, e.z, 1e-6);
        if (e.arc) {
            EXPECT_NEAR(m.centerX, e.cx, 1e-6);
            EXPECT_NEAR(m.centerY, e.cy, 1e-6);
            EXPECT_EQ(m.type == GCodeMove::Clockwise ? -1 : 1, e.turn);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, Rs274Agreement, ::testing::ValuesIn(gcodeprograms::kAgreement),
                         [](const ::testing::TestParamInfo<gcodeprograms::AgreementProgram>& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
