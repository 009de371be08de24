// Tool notes: the tools a program names, the comments that describe them,
// and the diameter, kind and angle read from those comments.
#include "GCodeTestSupport.h"

using namespace gcodetest;

namespace {

// Three headers share the table below. The first two name all their tools in a single comment,
// split by commas, while kHeaderOfLines gives each tool a comment line of its own. All three end
// in a newline, so a case can append its tool changes directly.
const QByteArray kThreeTools = "(Tools: T1 6mm V-bit 60deg, T2 3mm flat end mill, T3 1/8in ball nose)\n";
const QByteArray kHeaderThenOperations = "(Tools: T1 1/4 flat end mill, T2 1/8 ball nose, T3 60deg V-bit 6mm)\n";
const QByteArray kHeaderOfLines = "(T1 1/4 END MILL)\n(T2 1/8 BALL NOSE)\n(T3 60 DEG V-BIT 1/2)\n";

// One program and the tool entry it should leave in the parser's stats. Lengths are in inches
// whatever unit the comment uses: "6mm flat" is expected as 6 / 25.4, about 0.236.
struct ToolCase {
    const char* label;
    QByteArray program; // the tool asked about is the last one named
    // Looked up among the recorded tools by number, not by position.
    int number;
    QString description;
    // 0 stands for no diameter taken from the text, as for "3in", which is read but refused as too
    // large.
    double diameter;
    // Empty when the words name no kind. A size alone, such as "0.25in", sets none.
    QString kind;
    // In degrees, 0 when there is none or it is out of range. The two fields are independent: "5
    // deg engraver" still gives the kind "vbit" but leaves the angle at 0.
    int angle;
};

class ToolTable : public ::testing::TestWithParam<ToolCase> {};

// Scans the case's program and compares the entry recorded under the case's number, so a program
// may name other tools as well.
TEST_P(ToolTable, RecordsTheTool)
{
    const ToolCase& c = GetParam();
    Programs programs;
    GCodeParser parser;
    // A feed move below zero follows the tool words, so that every program also cuts something.
    // The null arguments mean that no error text and no progress are wanted.
    ASSERT_TRUE(parser.scan(programs.write(c.program + "G1 X1 Z-0.1\n"), nullptr, nullptr));
    const QList<GCodeTool>& tools = parser.stats().tools;
    const GCodeTool* tool = nullptr;
    for (const GCodeTool& t : tools)
        if (t.number == c.number)
            tool = &t;
    // Stops the test here when the number was not recorded, since the lines below dereference the
    // pointer.
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->description, c.description);
    EXPECT_NEAR(tool->diameter, c.diameter, 1e-9);
    EXPECT_EQ(tool->kind, c.kind);
    EXPECT_EQ(tool->angle, c.angle);
}

// Many rows come in pairs that hold a rule from both sides. "(T10)" before T1 describes nothing,
// because the number differs and no other word speaks of a tool, yet "(T10 1/2 END MILL)" is taken
// for T1 on the strength of its keywords. Likewise 0.5 counts as a diameter after DIA but not
// before it on a V-bit.
INSTANTIATE_TEST_SUITE_P(
    Programs, ToolTable,
    ::testing::Values(
        ToolCase{"comment line before", "(T1 1/4 END MILL)\nT1 M6\n", 1, "T1 1/4 END MILL", 0.25, "flat", 0},
        ToolCase{"comment on the line", "T2 M6 (1/8 BALL NOSE)\n", 2, "1/8 BALL NOSE", 0.125, "ball", 0},
        ToolCase{"V-bit, number before DIA", "T3 M6 (V-BIT 60 DEG 0.5 DIA)\n", 3, "V-BIT 60 DEG 0.5 DIA", 0,
                 "vbit", 60},
        ToolCase{"V-bit, number after DIA", "T3 M6 (V-BIT 60 DEG DIA 0.5)\n", 3, "V-BIT 60 DEG DIA 0.5", 0.5,
                 "vbit", 60},
        ToolCase{"millimetres", "T4 (6mm flat)\n", 4, "6mm flat", 6 / 25.4, "flat", 0},
        ToolCase{"labelled millimetres", "T5 (D=3.175)\n", 5, "D=3.175", 0.125, "", 0},
        ToolCase{"inches", "T6 (0.25in)\n", 6, "0.25in", 0.25, "", 0},
        ToolCase{"too many inches", "T6 (3in)\n", 6, "3in", 0, "", 0},
        ToolCase{"not a tool comment", "(rough pass)\nT1 M6\n", 1, "", 0, "", 0},
        ToolCase{"T10 is not T1", "(T10)\nT1 M6\n", 1, "", 0, "", 0},
        ToolCase{"a keyword is enough", "(T10 1/2 END MILL)\nT1 M6\n", 1, "T10 1/2 END MILL", 0.5, "flat", 0},
        ToolCase{"leading zeros", "(t001 6mm)\nT1 M6\n", 1, "t001 6mm", 6 / 25.4, "", 0},
        ToolCase{"no comment anywhere", "T8 M6\n", 8, "", 0, "", 0},
        ToolCase{"first description wins", "T7 (1/4 flat)\nT7 (1/8 ball)\n", 7, "1/4 flat", 0.25, "flat", 0},
        ToolCase{"a later description fills an empty one", "T7\nT7 (1/8 ball)\n", 7, "1/8 ball", 0.125,
                 "ball", 0},
        // A UTF-8 degree sign arrives byte by byte; both rules take it.
        ToolCase{"UTF-8 degree sign", "T9 (60\xc2\xb0 1/4)\n", 9, QString::fromUtf16(u"60\u00c2\u00b0 1/4"),
                 0.25, "vbit", 60},
        ToolCase{"single-byte degree sign", "T9 (90\xb0 V)\n", 9, QString::fromUtf16(u"90\u00b0 V"), 0,
                 "vbit", 90},
        ToolCase{"angle out of range", "T9 (5 deg engraver)\n", 9, "5 deg engraver", 0, "vbit", 0},
        ToolCase{"tool 0", "(T0 probe tool)\nT0\n", 0, "T0 probe tool", 0, "", 0},
        // A header naming several tools gives each the words of its own T word.
        ToolCase{"first of a three-tool header", kThreeTools + "T1 M6\n", 1, "T1 6mm V-bit 60deg", 6 / 25.4, "vbit",
                 60},
        ToolCase{"second of a three-tool header", kThreeTools + "T1 M6\nG1 X1 Z-0.1\nT2 M6\n", 2,
                 "T2 3mm flat end mill", 3 / 25.4, "flat", 0},
        ToolCase{"third of a three-tool header", kThreeTools + "T1 M6\nT2 M6\nT3 M6\n", 3, "T3 1/8in ball nose",
                 0.125, "ball", 0},
        ToolCase{"a header of other tools", "(T2 3mm flat; T3 1/8 ball)\nT1 M6\n", 1, "", 0, "", 0},
        // A header's tools keep their words however many comment lines come before their change.
        ToolCase{"V-bit third of a header, other comments between",
                 kHeaderThenOperations + "T1 M6\n(rough)\nG1 X1 Z-0.1\nT2 M6\n(finish)\nG1 X2 Z-0.1\nT3 M6\n", 3,
                 "T3 60deg V-bit 6mm", 6 / 25.4, "vbit", 60},
        ToolCase{"second of a header, other comments between",
                 kHeaderThenOperations + "T1 M6\n(rough)\nG1 X1 Z-0.1\nT2 M6\n", 2, "T2 1/8 ball nose", 0.125,
                 "ball", 0},
        // A header of one line per tool: each tool its own line, not the last one's.
        ToolCase{"first of a header of lines", kHeaderOfLines + "T1 M6\n", 1, "T1 1/4 END MILL", 0.25, "flat", 0},
        ToolCase{"second of a header of lines", kHeaderOfLines + "T1 M6\n(pocket)\nT2 M6\n", 2, "T2 1/8 BALL NOSE",
                 0.125, "ball", 0},
        ToolCase{"V-bit third of a header of lines", kHeaderOfLines + "T1 M6\n(pocket)\nT2 M6\n(profile)\nT3 M6\n",
                 3, "T3 60 DEG V-BIT 1/2", 0.5, "vbit", 60},
        // The line just before a change that names the tool holds over the header.
        ToolCase{"the line before over the header", kHeaderOfLines + "(T2 3mm flat)\nT2 M6\n", 2, "T2 3mm flat",
                 3 / 25.4, "flat", 0},
        ToolCase{"several bits without numbers", "(Tools: 6mm V-bit, 3mm flat end mill, 1/8in ball nose)\nT1 M6\n",
                 1, "", 0, "", 0},
        ToolCase{"own line naming two tools", "T2 M6 (T1 6mm V-bit | T2 3mm flat)\n", 2, "T2 3mm flat", 3 / 25.4,
                 "flat", 0}),
    [](const ::testing::TestParamInfo<ToolCase>& info) {
        // GoogleTest accepts letters, digits and underscores in a test name, so "T10 is not T1"
        // becomes T10_is_not_T1. Labels must still differ after this step, because duplicate names
        // are refused.
        std::string name;
        // The cast matters because std::isalnum is undefined for a negative char.
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(GCodeTools, InOrderOfFirstUseWithTheirLines)
{
    Programs programs;
    GCodeParser parser;
    ASSERT_TRUE(parser.scan(programs.write("G20\nT5\nT2\nT5\nG1 X1 Z-0.1\nT2.6\n"), nullptr, nullptr));
    const QList<GCodeTool>& tools = parser.stats().tools;
    ASSERT_EQ(tools.size(), 3);
    EXPECT_EQ(tools[0].number, 5);
    EXPECT_EQ(tools[0].line, 2);
    EXPECT_EQ(tools[1].number, 2);
    EXPECT_EQ(tools[1].line, 3);
    EXPECT_EQ(tools[2].number, 3) << "T rounded half up";
}

// T0 to T299 are 300 different numbers, 44 past the limit. The scan must still succeed, with the
// surplus reported as a note instead of an error.
TEST(GCodeTools, AtMost256)
{
    QByteArray program = "G20\n";
    for (int i = 0; i < 300; ++i)
        program += "T" + QByteArray::number(i) + " (1/4 flat)\n";
    program += "G1 X1 Z-0.1\n";
    Programs programs;
    GCodeParser parser;
    ASSERT_TRUE(parser.scan(programs.write(program), nullptr, nullptr));
    EXPECT_EQ(parser.stats().tools.size(), GCodeParser::MaxTools);
    EXPECT_TRUE(
        parser.stats().notes.contains(QStringLiteral("more than 256 tools; the rest were not recorded")));
}

// A T word counts when its number matches in full: leading zeros are skipped, but a letter before
// the T, or a digit or underscore after the number, spoils it. "Ball" and "DIA" pass without a T
// word. After a minus sign zeros are not skipped, so "T-01" is not tool -1.
TEST(GCodeTools, LooksLikeToolComment)
{
    struct Row {
        const char* text;
        int number;
        bool expected;
    } rows[] = {{"", 1, false},           {"T1", 1, true},   {"t01 x", 1, true}, {"(T001)", 1, true},
                {"T10", 1, false},        {"XT1", 1, false}, {"T1_", 1, false},  {"T12", 12, true},
                {"rough pass", 1, false}, {"Ball", 1, true}, {"DIA", 1, true},   {"T-1", -1, true},
                {"T0", 0, true},          {"T00", 0, true},  {"T", 0, false},    {"T-01", -1, false}};
    // All rows share one test, so the message carries the text and number of the row that failed.
    for (const Row& row : rows)
        EXPECT_EQ(GCodeParser::looksLikeToolComment(QString::fromLatin1(row.text), row.number), row.expected)
            << row.text << " " << row.number;
}

// Kind and angle are left alone when the text names none.
TEST(GCodeTools, InferDiameterLeavesKindAndAngle)
{
    // Neither preset value is one the text could produce, so an overwrite would show.
    QString kind = QStringLiteral("taper");
    int32_t angle = 30;
    EXPECT_DOUBLE_EQ(GCodeParser::inferDiameter(QStringLiteral("3/16"), &kind, &angle), 0.1875);
    EXPECT_EQ(kind, QStringLiteral("taper"));
    EXPECT_EQ(angle, 30);
    // Both output pointers may be null, and a text that yields no diameter returns 0, as the empty
    // string does below.
    EXPECT_DOUBLE_EQ(GCodeParser::inferDiameter(QStringLiteral("4/2"), nullptr, nullptr), 0) << "b > a";
    EXPECT_DOUBLE_EQ(GCodeParser::inferDiameter(QString(), &kind, &angle), 0);
}

} // namespace
