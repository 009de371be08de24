// Hostile SVG files: each is refused with the text of the rule it breaks, and
// the import leaves nothing on the board or in its history.
#include "SvgTestSupport.h"

#include "importers/SvgInputGuard.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace svgtest {

namespace {

// Feeds generated and hand-written SVG texts to the importer and to SvgInputGuard and checks how
// each ends. The generators build texts too large to write out, and the tables pair each text with
// the exact message expected. Two parameterized fixtures run the tables through importText and
// importNanoText, after a checkpoint in the history, so that a refused import can be seen to have
// added no event and no node. The remaining tests are mostly direct calls to the guard, several of
// them on both sides of a limit.
QByteArray billionLaughs()
{
    QByteArray dtd = "<!DOCTYPE svg [\n<!ENTITY lol0 \"lol\">\n";
    // Each entity names the one below it ten times, so &lol9; stands for 10^9 copies of "lol",
    // about 3 GB from less than 1 KB of text. The second arg call fills all ten %2 marks at once.
    for (int i = 1; i <= 9; ++i)
        dtd += QStringLiteral("<!ENTITY lol%1 \"&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;&lol%2;\">\n")
                   .arg(i)
                   .arg(i - 1)
                   .toUtf8();
    return "<?xml version=\"1.0\"?>\n" + dtd + "]>\n<svg><desc>&lol9;</desc></svg>";
}

QByteArray quadraticBlowUp()
{
    // The entity is exactly 1 KiB, the largest size allowed, so it is the number of references
    // that gets this text refused: 20,000 of them would turn about 100 KB into about 20 MB.
    QByteArray text = "<!DOCTYPE svg [<!ENTITY big \"" + QByteArray(1024, 'x') + "\">]><svg><desc>";
    for (int i = 0; i < 20000; ++i)
        text += "&big;";
    return text + "</desc></svg>";
}

QByteArray nested(int depth)
{
    // The root and the circle add two levels to the groups: nested(254) is 256 deep.
    QByteArray text = "<svg>";
    for (int i = 0; i < depth; ++i)
        text += "<g>";
    text += "<circle r=\"1\"/>";
    for (int i = 0; i < depth; ++i)
        text += "</g>";
    return text + "</svg>";
}

QByteArray longPath()
{
    // 50 MiB of line commands in one path: over the limit of numbers.
    QByteArray d;
    d.reserve(50 * 1024 * 1024 + 64);
    d += "M0 0";
    // Each command adds 5 bytes and two numbers. That makes about 21 million numbers in a text
    // that still stays below the 64 MiB limit on file size.
    while (d.size() < 50 * 1024 * 1024)
        d += " L1 2";
    return "<svg><path d=\"" + d + "\"/></svg>";
}

} // namespace

struct Hostile {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* label;
    // A function rather than finished bytes, so that the 50 MiB path is built when its test runs
    // and not when the table is registered.
    std::function<QByteArray()> text;
    const char* error;
};

class HostileFiles : public SvgBoard, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileFiles, AreRefusedAndLeaveNothing)
{
    const Hostile& h = GetParam();
    history.checkPoint(QStringLiteral("Before"));
    // Counted after the checkpoint, so the comparison at the end sees only events that the import
    // adds.
    const int events = int(history.events.size());
    QString error;
    EXPECT_FALSE(importText(h.text(), &error));
    EXPECT_EQ(error, QString::fromUtf8(h.error));
    EXPECT_EQ(faceNodes(), 0);
    EXPECT_EQ(int(history.events.size()), events);
}

// Some rows fail with a message other than "SVG file refused": a definition that uses itself, an
// overflowing number and a broken definition. They must leave the board just as empty.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFiles,
    ::testing::Values(
        Hostile{"billionLaughs", billionLaughs, "SVG file refused: an entity refers to another entity"},
        Hostile{"bigEntityUsedOften", quadraticBlowUp, "SVG file refused: more than 10,000 entity references"},
        Hostile{"bigEntity",
                [] { return "<!DOCTYPE svg [<!ENTITY big \"" + QByteArray(1025, 'x') + "\">]><svg/>"; },
                "SVG file refused: an entity is larger than 1 KiB"},
        Hostile{"externalEntity",
                [] { return QByteArray("<!DOCTYPE svg [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><svg><desc>&ext;</desc></svg>"); },
                "SVG file refused: it declares an external entity"},
        Hostile{"parameterEntity",
                [] { return QByteArray("<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><svg/>"); },
                "SVG file refused: it declares a parameter entity"},
        Hostile{"parameterEntityInUtf16",
                [] {
                    const QString text = QStringLiteral("<!DOCTYPE svg [<!ENTITY  %  p \"x\">]><svg/>");
                    // FF FE marks little-endian UTF-16. As utf16() gives units in host order, the
                    // mark is right only on a little-endian host; size() counts 16-bit units,
                    // hence the doubling below.
                    QByteArray bytes("\xff\xfe", 2);
                    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
                    return bytes;
                },
                "SVG file refused: it declares a parameter entity"},
        Hostile{"deepNesting", [] { return nested(10000); }, "SVG file refused: elements nested deeper than 256"},
        Hostile{"selfUsingDefinition",
                [] { return svg("<defs><g id=\"a\"><circle r=\"3\"/><use href=\"#a\"/></g></defs><use href=\"#a\"/>"); },
                "SVG definitions repeat too often."},
        Hostile{"overflowInPathData", [] { return svg("<path d=\"M0 0 L 1e999 5\"/><circle r=\"4\"/>"); },
                "processing error for element: path (subCommand: L)"},
        Hostile{"fiftyMebibytesInOnePath", longPath,
                "SVG file refused: more than 4,000,000 numbers in path data and point lists"},
        Hostile{"useBeforeBrokenDefinition",
                [] {
                    // The circle and the use come before the broken definition, whose C has two
                    // numbers instead of six. The error names the use that draws the definition,
                    // and the circle read before it must not stay behind.
                    return svg("<circle cx=\"5\" cy=\"5\" r=\"5\"/><use href=\"#d\"/>"
                               "<defs><g id=\"d\"><path d=\"M 0 0 C 1 2\"/></g></defs>");
                },
                "processing error for element: use"}),
    [](const auto& info) { return std::string(info.param.label); });

namespace {

// With two levels, g0 holds one circle, g1 uses g0 ten times and g2 uses g1 ten times, so the use
// at the end draws 100 circles.
QByteArray usesMultiplying(int levels)
{
    // Each level uses the one below ten times: 10^levels circles.
    QByteArray text = "<defs><g id=\"g0\"><circle r=\"3\"/></g>";
    for (int i = 1; i <= levels; ++i) {
        text += QStringLiteral("<g id=\"g%1\">").arg(i).toUtf8();
        for (int k = 0; k < 10; ++k)
            text += QStringLiteral("<use href=\"#g%1\"/>").arg(i - 1).toUtf8();
        text += "</g>";
    }
    return svg(text + QStringLiteral("</defs><use href=\"#g%1\"/>").arg(levels).toUtf8());
}

} // namespace

// The fill-resolving reader refuses the same files, and the ones that only
// its renderer would be harmed by, with its failure text (uses that repeat
// without end or past the limit with their own).
struct NanoHostile {
    const char* label;
    std::function<QByteArray()> text;
    // Rows that give no text of their own expect this one, whichever rule their file breaks.
    const char* error = "NanoSVG failed to parse the file.";
};

class NanoHostileFiles : public SvgBoard, public ::testing::WithParamInterface<NanoHostile> {};

TEST_P(NanoHostileFiles, AreRefusedAndLeaveNothing)
{
    history.checkPoint(QStringLiteral("Before"));
    const int events = int(history.events.size());
    QString error;
    EXPECT_FALSE(importNanoText(GetParam().text(), &error));
    EXPECT_EQ(error, QString::fromLatin1(GetParam().error));
    EXPECT_EQ(faceNodes(), 0);
    EXPECT_EQ(int(history.events.size()), events);
    EXPECT_EQ(importer->group, nullptr);
}

// The last two rows are malformed XML and a root that is not svg. SvgInputGuard::check lets
// malformed XML pass, as the last test shows, so its acceptance alone must not be taken for a
// readable file. In useCycle neither group uses itself directly: a uses b and b uses a.
INSTANTIATE_TEST_SUITE_P(
    Files, NanoHostileFiles,
    ::testing::Values(
        NanoHostile{"billionLaughs", billionLaughs}, NanoHostile{"bigEntityUsedOften", quadraticBlowUp},
        NanoHostile{"externalEntity",
                    [] { return QByteArray("<!DOCTYPE svg [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><svg><desc>&ext;</desc></svg>"); }},
        NanoHostile{"parameterEntity",
                    [] { return QByteArray("<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><svg/>"); }},
        NanoHostile{"deepNesting", [] { return nested(10000); }},
        NanoHostile{"fiftyMebibytesInOnePath", longPath},
        NanoHostile{"useCycle",
                    [] { return svg("<g id=\"a\"><rect width=\"3\" height=\"3\"/><use href=\"#b\"/></g>"
                                    "<g id=\"b\"><use href=\"#a\"/></g>"); },
                    "SVG definitions repeat too often."},
        NanoHostile{"usesExpandingPastTheLimit", [] { return usesMultiplying(7); }, "SVG definitions repeat too often."},
        NanoHostile{"notWellFormed", [] { return QByteArray("<svg><rect width=\"3\" height=\"3\"></svg>"); }},
        NanoHostile{"notSvg", [] { return QByteArray("<html><body/></html>"); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SvgInputGuard, CleanCopyKeepsTheDrawingAndDropsWhatReachesOutside)
{
    // Local references stand next to ones that lead outside, so that keeping and dropping are
    // tested on the same text. The entity r must be written out as 20, since the copy has no
    // DOCTYPE left to look it up in.
    const QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY r \"20\">]>\n"
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                            "<style>@import url(http://example.com/a.css); rect { fill: red }</style>"
                            "<defs><circle id=\"c\" r=\"&r;\"/></defs>"
                            "<use xlink:href=\"#c\"/><use href=\"http://example.com/x.svg#c\"/>"
                            "<image href=\"file:///etc/passwd\"/><script>alert(1)</script>"
                            "<foreignObject><p>x</p></foreignObject>"
                            "<rect width=\"5\" height=\"5\" fill=\"url(http://example.com/p#q)\" stroke=\"url(#c)\"/>"
                            "<text>Oak</text></svg>";
    QByteArray clean;
    QString error;
    ASSERT_EQ(SvgInputGuard::cleanCopy(text, false, &clean, &error), SvgInputGuard::Accepted);
    const QString copy = QString::fromUtf8(clean);
    EXPECT_FALSE(copy.contains(u"DOCTYPE"));
    EXPECT_FALSE(copy.contains(u"example.com"));
    EXPECT_FALSE(copy.contains(u"passwd"));
    EXPECT_FALSE(copy.contains(u"script"));
    EXPECT_FALSE(copy.contains(u"foreignObject"));
    EXPECT_TRUE(copy.contains(u"r=\"20\"")) << qPrintable(copy);
    EXPECT_TRUE(copy.contains(u"xlink:href=\"#c\""));
    EXPECT_TRUE(copy.contains(u"stroke=\"url(#c)\""));
    EXPECT_TRUE(copy.contains(u"<text>Oak</text>"));
    // The second argument decides about text: false kept the Oak element above, true drops its
    // letters.
    ASSERT_EQ(SvgInputGuard::cleanCopy(text, true, &clean, &error), SvgInputGuard::Accepted);
    EXPECT_FALSE(QString::fromUtf8(clean).contains(u"Oak"));
}

TEST(SvgInputGuard, CleanCopyCountsUsesUpToTheLimit)
{
    QByteArray clean;
    QString error;
    // 10^5 expanded elements are fine; 10^7 are not.
    EXPECT_EQ(SvgInputGuard::cleanCopy(usesMultiplying(5), false, &clean, &error), SvgInputGuard::Accepted);
    // The file itself has fewer than a hundred elements; only counting what its 71 uses expand to
    // shows that it is over the limit.
    EXPECT_EQ(SvgInputGuard::cleanCopy(usesMultiplying(7), false, &clean, &error), SvgInputGuard::Refused);
    EXPECT_EQ(error, QStringLiteral("SVG file refused: more than 2,000,000 elements once uses are expanded"));
    // The same buffer went through an accepted call before, so a refusal must not leave an earlier
    // copy in it.
    EXPECT_TRUE(clean.isEmpty());
    // A use of its own ancestor.
    EXPECT_EQ(SvgInputGuard::cleanCopy(svg("<g id=\"a\"><g><use href=\"#a\"/></g></g>"), false, &clean, &error),
              SvgInputGuard::Refused);
    EXPECT_EQ(error, QStringLiteral("SVG file refused: an element uses itself"));
    // A use of an element that does not exist is nothing to expand.
    EXPECT_EQ(SvgInputGuard::cleanCopy(svg("<use href=\"#nowhere\"/>"), false, &clean, &error),
              SvgInputGuard::Accepted);
}

TEST_F(SvgBoard, EntitiesWithinTheLimitsAreRead)
{
    const QByteArray text = "<!DOCTYPE svg [<!ENTITY r \"20\">]><svg><circle cx=\"40\" cy=\"40\" r=\"&r;\"/>"
                            "<circle cx=\"&#49;0\" cy=\"10\" r=\"3\"/></svg>";
    QString error;
    ASSERT_TRUE(importText(text, &error)) << qPrintable(error);
    // The right edge is the first circle's, 40 + 20, and the left edge the second's, 10 - 3, where
    // &#49; is the digit 1. Each edge thus depends on one of the two references being read.
    EXPECT_DOUBLE_EQ(importer->bounds.x2, 60);
    EXPECT_DOUBLE_EQ(importer->bounds.x1, 7);
}

TEST(SvgInputGuard, FileLargerThanTheLimitIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.svg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Setting the length makes a file one byte too large without writing 64 MiB of content.
    ASSERT_TRUE(f.resize(SvgInputGuard::MaxFileBytes + 1));
    f.close();
    QByteArray bytes;
    QString error;
    EXPECT_EQ(SvgInputGuard::read(path, &bytes, &error), SvgInputGuard::Refused);
    EXPECT_EQ(error, QStringLiteral("SVG file refused: larger than 64 MiB"));
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(SvgInputGuard, ReadAtMostGivesOneBytePastTheLimitFromFilesAndPipes)
{
    constexpr qint64 limit = 10;
    // The extra byte lets a caller tell a file of exactly the limit from a longer one: 10 bytes
    // give 10, while 11 and 100 both give 11. A pipe has no size to ask for, so there the cap must
    // hold during the reading itself.
    const struct {
        qint64 size;
        bool pipe;
        qint64 expected;
    } cases[] = {
        {0, false, 0},   {4, false, 4},  {10, false, 10}, {11, false, 11}, {100, false, 11},
        {0, true, 0},    {4, true, 4},   {10, true, 10},  {100, true, 11},
    };
    for (const auto& c : cases) {
        QByteArray content;
        for (qint64 i = 0; i < c.size; ++i)
            content.append(char('a' + i % 26));
        // Declared before the file, so the file is closed before the directory is removed.
        QTemporaryDir dir;
        QFile file;
        int ends[2] = {-1, -1};
        if (c.pipe) {
            // Nothing reads during the write, which does not block because at most 100 bytes go in
            // and a pipe holds more. The writing end must be closed before the read, or the reader
            // would wait for more bytes instead of seeing the end.
            ASSERT_EQ(::pipe(ends), 0);
            ASSERT_EQ(::write(ends[1], content.constData(), size_t(content.size())), content.size());
            ::close(ends[1]);
            // The QFile takes over the reading end and closes it, so it must not be closed here as
            // well.
            ASSERT_TRUE(file.open(ends[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
            ASSERT_TRUE(file.isSequential());
        } else {
            file.setFileName(dir.filePath(QStringLiteral("f.svg")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(content), content.size());
            file.close();
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        }
        EXPECT_EQ(SvgInputGuard::readAtMost(file, limit), content.left(c.expected))
            << c.size << (c.pipe ? " (pipe)" : "");
    }
}

TEST(SvgInputGuard, TooManyElementsAreRefused)
{
    QByteArray text = "<svg>";
    text.reserve(9 * 1000 * 1000);
    // The <= adds one group more than the limit, so the groups alone are too many, whether or not
    // the root is counted.
    for (qint64 i = 0; i <= SvgInputGuard::MaxElements; ++i)
        text += "<g/>";
    text += "</svg>";
    QString error;
    EXPECT_EQ(SvgInputGuard::check(text, &error), SvgInputGuard::Refused);
    EXPECT_EQ(error, QStringLiteral("SVG file refused: more than 2,000,000 elements"));
}

TEST(SvgInputGuard, LimitsThemselvesAreAccepted)
{
    QString error;
    // The root, 254 groups and the circle: 256 deep.
    EXPECT_EQ(SvgInputGuard::check(nested(254), &error), SvgInputGuard::Accepted);
    EXPECT_EQ(SvgInputGuard::check(nested(255), &error), SvgInputGuard::Refused);
    QByteArray refs = "<!DOCTYPE svg [<!ENTITY e \"1\">]><svg><desc>";
    for (int i = 0; i < SvgInputGuard::MaxEntityReferences; ++i)
        refs += "&e;";
    EXPECT_EQ(SvgInputGuard::check(refs + "</desc></svg>", &error), SvgInputGuard::Accepted) << qPrintable(error);
    // Malformed XML is left to the reader, which names the fault itself.
    EXPECT_EQ(SvgInputGuard::check("<svg><g></svg>", &error), SvgInputGuard::Accepted);
}

} // namespace svgtest
