// The block reader: the line grammar, comments, the notes and their limit,
// and the modal words.
#include "GCodeTestSupport.h"

#include <cmath>
#include <map>

using namespace gcodetest;

namespace {

// One program line and what the reader must make of it. G and M codes go to lists of their own, in
// line order, and do not appear among the words or letters.
struct BlockCase {
    const char* label;
    QByteArray line;
    std::vector<double> gCodes;
    std::vector<int32_t> mCodes;
    std::map<char, double> words; // every word, nothing else
    // Each letter once, in the order of the line: "X1e-3" gives "XE", not "EX".
    std::string letters;
    QString comment;
};

class BlockTable : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockTable, ReadsTheLine)
{
    const BlockCase& c = GetParam();
    Programs programs;
    GCodeParser parser;
    const GCodeParser::Block b = blockOf(parser, programs, c.line);
    EXPECT_EQ(b.gCodes, c.gCodes);
    EXPECT_EQ(b.mCodes, c.mCodes);
    // Catches a word that the line should not have produced, which the loop over the expected
    // words below cannot see.
    EXPECT_EQ(std::string(b.letters()), c.letters);
    for (const auto& [letter, value] : c.words) {
        ASSERT_TRUE(b.has(letter)) << letter;
        EXPECT_DOUBLE_EQ(b.word(letter), value) << letter;
    }
    EXPECT_EQ(b.comment, c.comment);
}

// The rows fix how malformed numbers are read. A letter with no number at all is dropped, as X is
// in "X Y1", but one followed by a sign or a point counts as 0. A second point spoils the whole
// number, so "Y1.2.3" is 0 and not 1.2. A blank may stand between letter and number, yet it ends a
// number begun by a sign: "X- 1" is 0. Lines that start with %, # or O yield nothing, not even
// their comment.
INSTANTIATE_TEST_SUITE_P(
    Lines, BlockTable,
    ::testing::Values(
        BlockCase{"lower case, no blanks", "g1x1.5 y-.25\n", {1}, {}, {{'X', 1.5}, {'Y', -0.25}}, "XY", {}},
        BlockCase{"blank after the letter", "X 1.0\n", {}, {}, {{'X', 1}}, "X", {}},
        BlockCase{"sign then blank", "X- 1\n", {}, {}, {{'X', 0}}, "X", {}},
        BlockCase{"letter twice keeps the last", "X1 X2\n", {}, {}, {{'X', 2}}, "X", {}},
        BlockCase{"letter without a number", "X Y1\n", {}, {}, {{'Y', 1}}, "Y", {}},
        BlockCase{"plus sign", "Z+2\n", {}, {}, {{'Z', 2}}, "Z", {}},
        BlockCase{"point alone and two points", "X. Y1.2.3\n", {}, {}, {{'X', 0}, {'Y', 0}}, "XY", {}},
        BlockCase{"no exponent form", "X1e-3\n", {}, {}, {{'X', 1}, {'E', -3}}, "XE", {}},
        BlockCase{"fractional G codes stay", "G90.1 G38.2\n", {90.1, 38.2}, {}, {}, "", {}},
        BlockCase{"M rounded half up", "M3.5 M2.4 m05\n", {}, {4, 2, 5}, {}, "", {}},
        BlockCase{"N and stray bytes", "N10 G1 X1 *45\n", {1}, {}, {{'N', 10}, {'X', 1}}, "NX", {}},
        BlockCase{"comments in one text", "(first)(second) ;third\n", {}, {}, {}, "", "first second third"},
        BlockCase{"comment open to the line end", "G0 X1 (safe\r\n", {0}, {}, {{'X', 1}}, "X", "safe"},
        BlockCase{"blanks after the semicolon",
                  "G1 X2 ;  cut (not a comment)\n",
                  {1},
                  {},
                  {{'X', 2}},
                  "X",
                  "cut (not a comment)"},
        BlockCase{"CR LF line end", "G1 X1 Y2\r\n", {1}, {}, {{'X', 1}, {'Y', 2}}, "XY", {}},
        BlockCase{"last line without a line end", "G1 Z-0.125", {1}, {}, {{'Z', -0.125}}, "Z", {}},
        BlockCase{"percent line", "%\n", {}, {}, {}, "", {}},
        BlockCase{"parameter line", "  #100=2\n", {}, {}, {}, "", {}},
        BlockCase{"O line", "O1000 (sub)\n", {}, {}, {}, "", {}},
        BlockCase{"30 digits",
                  "X123456789012345678901234567890\n",
                  {},
                  {},
                  {{'X', 1.2345678901234568e29}},
                  "X",
                  {}},
        BlockCase{"digits past the fast path",
                  "X0.1234567890123456789\n",
                  {},
                  {},
                  {{'X', 0.1234567890123456789}},
                  "X",
                  {}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names and needs them
        // unique, so two labels must not differ in punctuation alone. The cast is needed because
        // isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(GCodeBlock, KeepsAtMost4096CommentCharacters)
{
    Programs programs;
    GCodeParser parser;
    // The first comment alone passes the limit and is cut from 5000 to 4096 characters; the second
    // then adds nothing, not even the blank that joins comments.
    const GCodeParser::Block b =
        blockOf(parser, programs, "G1 X1 (" + QByteArray(5000, 'a') + ") (" + QByteArray(10, 'b') + ")\n");
    EXPECT_EQ(b.comment.size(), GCodeParser::MaxCommentChars);
    EXPECT_EQ(b.comment, QString(GCodeParser::MaxCommentChars, QLatin1Char('a')));
    EXPECT_DOUBLE_EQ(b.word('X'), 1);
}

TEST(GCodeBlock, BytesAreLatin1Characters)
{
    Programs programs;
    GCodeParser parser;
    // The bytes C2 B0 are the UTF-8 form of the degree sign. Each byte becomes a character of its
    // own, so the comment has six characters and no bytes can fail to decode.
    const GCodeParser::Block b = blockOf(parser, programs, "(60\xc2\xb0 V)\n");
    EXPECT_EQ(b.comment, QString::fromUtf16(u"60\u00c2\u00b0 V"));
}

TEST(GCodeBlock, OnlyACommentLineIsPending)
{
    Programs programs;
    GCodeParser parser;
    parser.setCollecting(true);
    ASSERT_TRUE(parser.open(programs.write("( T1 1/4 END MILL )\nG0 X1 (safe height)\nM3\n"), nullptr));
    GCodeParser::Block b;
    int64_t line = 0;
    ASSERT_TRUE(parser.readBlock(b, line));
    // The blanks just inside the parentheses are trimmed.
    EXPECT_EQ(parser.pendingComment(), QStringLiteral("T1 1/4 END MILL"));
    // This line has a comment as well, "safe height", but it also carries words, so it must not
    // replace the pending one.
    ASSERT_TRUE(parser.readBlock(b, line));
    ASSERT_TRUE(parser.readBlock(b, line));
    EXPECT_EQ(parser.pendingComment(), QStringLiteral("T1 1/4 END MILL")) << "kept until a new comment line";
    EXPECT_FALSE(parser.readBlock(b, line));
    // The read that finds the end of the file leaves the number at the last line read, 3, and does
    // not move it on to 4.
    EXPECT_EQ(line, 3);
    EXPECT_EQ(parser.stats().lines, 3);
}

TEST(GCodeBlock, ReadsNothingWithoutAFile)
{
    GCodeParser parser;
    GCodeParser::Block b;
    int64_t line = 0;
    // Without open() the read reports the end at once and leaves the line number as the caller set
    // it.
    EXPECT_FALSE(parser.readBlock(b, line));
    EXPECT_EQ(line, 0);
}

TEST(GCodeBlock, AFileThatCannotBeOpened)
{
    Programs programs;
    GCodeParser parser;
    QString error;
    EXPECT_FALSE(parser.open(programs.path(QStringLiteral("missing.nc")), &error));
    // The message names the file without its directory.
    EXPECT_EQ(error, QStringLiteral("Could not open missing.nc"));
    EXPECT_FALSE(parser.isOpen());
}

// A blank line, a comment line and a code line each count as a line; lines
// end at LF only.
TEST(GCodeBlock, CountsEveryLine)
{
    Programs programs;
    GCodeParser parser;
    parser.setCollecting(true);
    // Four LFs make four lines. The CR in the last one does not split it: a reader that ended
    // lines at CR too would find Y2 on a line of its own and count two code lines.
    ASSERT_TRUE(parser.open(programs.write("\n\n(c)\r\nG1 X1\rY2\n"), nullptr));
    GCodeParser::Block b;
    int64_t line = 0;
    int codeLines = 0;
    // hasAnyWord() adds 0 or 1, so blank lines and the comment line leave the count alone.
    while (parser.readBlock(b, line))
        codeLines += b.hasAnyWord();
    EXPECT_EQ(line, 4);
    EXPECT_EQ(codeLines, 1);
}

TEST(GCodeNotes, LineNotesOncePerLineAndLineLessOnce)
{
    Programs programs;
    GCodeParser parser;
    parser.setCollecting(true);
    parser.warn(QStringLiteral("a"), 0);
    parser.warn(QStringLiteral("a"), 0);
    parser.warn(QStringLiteral("a"), 3);
    parser.warn(QStringLiteral("a"), 3);
    parser.warn(QStringLiteral("a"), 4);
    EXPECT_EQ(parser.stats().notes, (QStringList{"a", "line 3: a", "line 4: a"}));
    parser.setCollecting(false);
    parser.warn(QStringLiteral("b"), 0);
    EXPECT_EQ(parser.stats().notes.size(), 3) << "no notes while not collecting";
}

TEST(GCodeNotes, AtMostForty)
{
    QByteArray program = "G20\n";
    for (int i = 0; i < 60; ++i)
        program += "O" + QByteArray::number(i) + "\n";
    // G94 would add a note of its own, but by then the list is full: later notes are dropped and
    // do not push out earlier ones.
    program += "G94\nG1 X1 Z-1\n";
    Programs programs;
    GCodeParser parser;
    ASSERT_TRUE(parser.scan(programs.write(program), nullptr, nullptr));
    const QStringList& notes = parser.stats().notes;
    ASSERT_EQ(notes.size(), GCodeParser::MaxNotes);
    EXPECT_EQ(notes.first(), QStringLiteral("line 2: subroutines and O-codes are ignored"));
    EXPECT_EQ(notes.last(), QStringLiteral("line 41: subroutines and O-codes are ignored"));
    EXPECT_FALSE(notes.contains(QStringLiteral("G94 ignored")));
}

// --- the modal words

struct ModalCase {
    const char* label;
    QByteArray program;
    // The feed after the unit scale: F254 under G21 is 254 / 25.4 = 10.
    double feed;
    // 1 for inches, which is also the state before any unit code, and 1 / 25.4 for millimetres.
    double unitScale;
    bool absolute;
    bool centersAbsolute;
    // The number of the motion code in force, or -1 when none has been set; the drilling row shows
    // that G81 and G82 leave it at -1.
    int motion;
    // The plane by its G number, 17 until another is selected.
    int plane;
    bool spindleOn;
    QStringList notes;
};

class ModalTable : public ::testing::TestWithParam<ModalCase> {};

TEST_P(ModalTable, AppliesTheWords)
{
    const ModalCase& c = GetParam();
    const Resolved r = resolveAll(c.program);
    // Compared with a tolerance because 1 / 25.4 has no exact binary value, so the scaled feed may
    // miss 10 by a rounding step.
    EXPECT_NEAR(r.state.feed, c.feed, 1e-12);
    EXPECT_DOUBLE_EQ(r.state.unitScale, c.unitScale);
    EXPECT_EQ(r.state.absolute, c.absolute);
    EXPECT_EQ(r.state.arcCentersAbsolute, c.centersAbsolute);
    EXPECT_EQ(r.state.motion, c.motion);
    EXPECT_EQ(r.state.plane, c.plane);
    EXPECT_EQ(r.state.spindleOn, c.spindleOn);
    EXPECT_EQ(r.notes, c.notes);
}

// Distance mode and arc-centre mode are separate: G90.1 after G91 changes only the second. A
// decimal makes another code, so G92 is accepted while G92.1 is noted as ignored. Repeated G94
// gives one note, as these notes carry no line number. Numbers too large for 32 bits must neither
// wrap round to a valid code nor stop the line: the M3 after them still turns the spindle on.
INSTANTIATE_TEST_SUITE_P(
    Programs, ModalTable,
    ::testing::Values(
        ModalCase{
            "metric feed on the same line", "G21 G1 F254\n", 10, 1 / 25.4, true, false, 1, 17, false, {}},
        ModalCase{"G90.1 leaves the distance mode", "G91\nG90.1\n", 0, 1, false, true, -1, 17, false, {}},
        ModalCase{"G91.1", "G90.1\nG91.1 G18\n", 0, 1, true, false, -1, 18, false, {}},
        ModalCase{"spindle on and off", "M3 S1000\nM5\nM4\n", 0, 1, true, false, -1, 17, true, {}},
        ModalCase{"accepted codes",
                  "G4 P1\nG17 G40 G49 G54 G61.1 G64 G80 G98 G99 G92\n",
                  0,
                  1,
                  true,
                  false,
                  -1,
                  17,
                  false,
                  {}},
        ModalCase{"ignored codes once, without a line",
                  "G94\nG94\nG38.2 Z-1\nG92.1\nG-1\nG100\n",
                  0,
                  1,
                  true,
                  false,
                  -1,
                  17,
                  false,
                  {"G94 ignored", "G38.2 ignored", "G92.1 ignored", "G-1 ignored", "G100 ignored"}},
        ModalCase{"a G number of 36 digits",
                  "G100000000000000000000000000000000000\n",
                  0,
                  1,
                  true,
                  false,
                  -1,
                  17,
                  false,
                  {"G1e+35 ignored"}},
        ModalCase{"M and T numbers beyond 32 bits",
                  "M3000000000000 T99999999999999 M3\n",
                  0,
                  1,
                  true,
                  false,
                  -1,
                  17,
                  true,
                  {}},
        ModalCase{"drilling note",
                  "G81 X1 Y1 Z-1 R0.1\nG82 X2\n",
                  0,
                  1,
                  true,
                  false,
                  -1,
                  17,
                  false,
                  {"drilling cycles (G81-G83) are imported as plunges"}}),
    [](const ::testing::TestParamInfo<ModalCase>& info) {
        // The same naming rule as for the block table: "G91.1" becomes G91_1.
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(GCodeModal, SpindleRange)
{
    Programs programs;
    GCodeParser parser;
    ASSERT_TRUE(parser.scan(programs.write("G20 M3 S12000\nG1 X1 Z-0.1 S8000\nS15000\n"), nullptr, nullptr));
    // The lowest speed comes from a cutting line and the highest from a line with nothing but an S
    // word, so both kinds count towards the range.
    EXPECT_DOUBLE_EQ(parser.stats().minSpindle, 8000);
    EXPECT_DOUBLE_EQ(parser.stats().maxSpindle, 15000);
    // The same parser scans a second program with no S word; the range must go back to 0 and not
    // keep 8000 to 15000 from the first.
    ASSERT_TRUE(parser.scan(programs.write("G20\nG1 X1 Z-0.1\n"), nullptr, nullptr));
    EXPECT_DOUBLE_EQ(parser.stats().minSpindle, 0);
    EXPECT_DOUBLE_EQ(parser.stats().maxSpindle, 0);
}

} // namespace
