// The glyph outline text of a text in a libre font: record order, pen moves,
// alignment, offsets, the arc bend and the bold decision. Glyph shapes come
// from the installed font, so the tests compare with the font's own outlines
// and metrics rather than with fixed coordinates.
#include "curves/FontGlyph.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace fontglyphtest {

namespace {

// The first test checks that the raw font really has this family name.
const QString sans = QStringLiteral("DejaVu Sans");

// One line of the outline text. A LineText record fills word; the others fill x and y.
struct Rec {
    int code = 0;
    double x = 0;
    double y = 0;
    QString word;
};

// Splits each line at its spaces, so word holds the whole text only because the generator writes
// spaces as underscores. Lines are taken as well formed: a missing field would index past the
// list.
QList<Rec> parse(const QString& text)
{
    QList<Rec> out;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        Rec r;
        r.code = f[0].toInt();
        if (r.code == FontGlyph::LineText) {
            r.word = f[1];
        } else {
            r.x = f[1].toDouble();
            r.y = f[2].toDouble();
        }
        out.append(r);
    }
    return out;
}

class FontGlyphTest : public ::testing::Test {
protected:
    // The bold file gives the sans family a real bold face. The math family is added without one,
    // which the test of the bold decision relies on.
    static void SetUpTestSuite()
    {
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuMathTeXGyre.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") +
                                              QLatin1String(file));
    }

    static QList<int> codesOf(const QList<Rec>& records)
    {
        QList<int> codes;
        for (const Rec& r : records)
            codes.append(r.code);
        return codes;
    }
};

} // namespace

TEST_F(FontGlyphTest, TwoLettersGiveTheirOutlinesInOrder)
{
    FontGlyph glyph({}, sans, 40, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    ASSERT_TRUE(glyph.rawFont().isValid());
    // Qt silently substitutes another family when the wanted one isn't there, so this stops the
    // test before it compares the wrong font.
    ASSERT_EQ(glyph.rawFont().familyName(), sans);
    const QRawFont& raw = glyph.rawFont();
    const QList<quint32> idx = raw.glyphIndexesForString(QStringLiteral("AB"));
    ASSERT_EQ(idx.size(), 2);
    const QPainterPath a = raw.pathForGlyph(idx[0]);
    const QPainterPath b = raw.pathForGlyph(idx[1]);
    // Separate advances leave out kerning, so B is expected exactly one plain advance of A further
    // on.
    const QList<QPointF> adv = raw.advancesForGlyphIndexes(idx, QRawFont::SeparateAdvances);

    const QList<Rec> recs = parse(glyph.glyphs({QStringLiteral("AB")}));
    // 55, 53, A's elements, 52, B's elements, 52, 54.
    QList<int> expected = {55, 53};
    // QPainterPath numbers its element types from 0 to 3 (move, line, curve, curve data), so
    // adding 48 gives the record codes 48 to 51.
    for (int e = 0; e < a.elementCount(); ++e)
        expected.append(48 + a.elementAt(e).type);
    expected.append(52);
    for (int e = 0; e < b.elementCount(); ++e)
        expected.append(48 + b.elementAt(e).type);
    expected.append(52);
    expected.append(54);
    ASSERT_EQ(codesOf(recs), expected);
    EXPECT_EQ(recs[0].word, QStringLiteral("\"AB\""));
    EXPECT_EQ(recs[1].x, 0);
    EXPECT_EQ(recs[1].y, 0);
    // A at the pen's start, B moved by A's advance (six significant digits).
    for (int e = 0; e < a.elementCount(); ++e) {
        EXPECT_NEAR(recs[2 + e].x, a.elementAt(e).x, 1e-3);
        EXPECT_NEAR(recs[2 + e].y, a.elementAt(e).y, 1e-3);
    }
    // Skips the two opening records, A's elements and the 52 that ends A. If A had 11 elements, B
    // would begin at index 14.
    const qsizetype bStart = 2 + a.elementCount() + 1;
    for (int e = 0; e < b.elementCount(); ++e) {
        EXPECT_NEAR(recs[bStart + e].x, b.elementAt(e).x + adv[0].x(), 1e-3);
        EXPECT_NEAR(recs[bStart + e].y, b.elementAt(e).y, 1e-3);
    }
    // Record 54 holds the pen position after the last character, which is the sum of both
    // advances.
    EXPECT_NEAR(recs.last().x, adv[0].x() + adv[1].x(), 1e-3);
    EXPECT_EQ(recs.last().y, 0);
}

TEST_F(FontGlyphTest, NumbersCarrySixSignificantDigits)
{
    FontGlyph glyph({}, sans, 37, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    const QString text = glyph.glyphs({QStringLiteral("Sweeping curves 123"), QStringLiteral("and more")});
    const QRegularExpression number(QStringLiteral("^-?[0-9.]+(e[-+][0-9]+)?$"));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(' '));
        // Record 55 carries the text itself and no numbers.
        if (f[0] == QLatin1String("55"))
            continue;
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        for (int i = 1; i < 3; ++i) {
            ASSERT_TRUE(number.match(f[i]).hasMatch()) << line.toStdString();
            // Leaves just the significant digits by dropping the exponent, sign, point and leading
            // zeros: -0.00123456 becomes 000123456 and then 123456, which is six digits. A plain
            // zero ends up empty and passes.
            QString digits = f[i].section(QLatin1Char('e'), 0, 0);
            digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
            while (digits.startsWith(QLatin1Char('0')))
                digits.remove(0, 1);
            EXPECT_LE(digits.size(), 6) << line.toStdString();
        }
    }
}

TEST_F(FontGlyphTest, MovesFromADamagedRecordDoNotOverflowTheLineWidth)
{
    // Per-character moves near the int range, as a damaged text record holds.
    const QList<QPoint> moves = {{1610612736, 0}, {805306368, 0}, {2000000000, 0}, {0, 0}, {-2000000000, 0}};
    // The first two moves alone add up to 2415919104, past the int limit of 2147483647. Centring
    // is chosen because it needs the line widths, where such a sum is formed.
    FontGlyph glyph(moves, sans, 20, 400, QString(), false, false, FontGlyph::AlignCentre, 0);
    const QString text = glyph.glyphs({QStringLiteral("Oak"), QStringLiteral("a")});
    EXPECT_FALSE(text.isEmpty());
}

// A damaged text record's point size can lie past the largest pixel size
// the font engines take (65535); the font then gives no glyphs, where it
// used to crash asking the stand-in engine for its family name.
TEST_F(FontGlyphTest, SizePastTheFontEnginesGivesNoGlyphs)
{
    LogCapture log;
    for (const int size : {80000, 1000000}) {
        FontGlyph glyph({}, sans, size, 400, QString(), false, false, FontGlyph::AlignLeft, -8);
        // Callers can ask renderable() beforehand; glyphs() has to agree with it and return an
        // empty text.
        EXPECT_FALSE(glyph.renderable()) << size;
        EXPECT_TRUE(glyph.glyphs({QStringLiteral("Oak")}).isEmpty()) << size;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("80000pt is past the sizes the font engines render")));
    // An ordinary size must still count as renderable, so the check can't simply refuse
    // everything.
    FontGlyph usual({}, sans, 20, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    EXPECT_TRUE(usual.renderable());
}

TEST_F(FontGlyphTest, SpacesAreWrittenAsUnderscores)
{
    FontGlyph glyph({}, sans, 20, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    const QList<Rec> recs = parse(glyph.glyphs({QStringLiteral("A B")}));
    ASSERT_FALSE(recs.isEmpty());
    // The quotes are part of the record, and the underscore keeps the word in one piece when the
    // line is split at spaces.
    EXPECT_EQ(recs[0].word, QStringLiteral("\"A_B\""));
    // The space draws nothing but still ends a character: three 52 records.
    EXPECT_EQ(codesOf(recs).count(52), 3);
}

TEST_F(FontGlyphTest, LinesAreAlignedAgainstTheWidest)
{
    const QList<QString> lines = {QStringLiteral("WWWW"), QStringLiteral("i")};
    struct Case {
        int alignment;
        bool half;
        bool none;
    };
    for (const Case& c :
         {Case{FontGlyph::AlignRight, false, false}, Case{FontGlyph::AlignCentre, true, false},
          Case{FontGlyph::AlignLeft, false, true}}) {
        FontGlyph glyph({}, sans, 30, 400, QString(), false, false, c.alignment, 0);
        // The widths have to come from the very font the glyph object chose, or the expected shift
        // would be off.
        const QFontMetrics m(glyph.font());
        const int w1 = m.boundingRect(lines[0]).width();
        const int w2 = m.boundingRect(lines[1]).width();
        // Right alignment moves the shorter line by the whole difference, centring by half of it
        // in integer division. With widths of 120 and 9 that is 111 or 55.
        const int shift = c.none ? 0 : c.half ? (w1 - w2) / 2 : w1 - w2;
        QList<Rec> starts, ends;
        for (const Rec& r : parse(glyph.glyphs(lines))) {
            if (r.code == 53)
                starts.append(r);
            if (r.code == 54)
                ends.append(r);
        }
        ASSERT_EQ(starts.size(), 2);
        ASSERT_EQ(ends.size(), 2);
        // The widest line is the reference and starts at 0 for each of the alignments.
        EXPECT_EQ(starts[0].x, 0) << c.alignment;
        // Without offsets the second line starts where the first ended, one
        // ascent lower.
        EXPECT_NEAR(starts[1].x, ends[0].x + shift, 1e-3) << c.alignment;
        EXPECT_NEAR(starts[1].y, ends[0].y + glyph.rawFont().ascent(), 1e-3) << c.alignment;
    }
}

TEST_F(FontGlyphTest, OffsetsMoveAndLiftCharacters)
{
    // Collects the first move of each character. A letter such as A has further 48 records for its
    // inner contours, so after one is taken the rest are ignored until a 52 ends the character.
    auto firstMoveTos = [](const QString& text) {
        QList<Rec> out;
        bool take = true;
        for (const Rec& r : parse(text)) {
            if (r.code == 48 && take) {
                out.append(r);
                take = false;
            }
            if (r.code == 52)
                take = true;
        }
        return out;
    };
    const QString line = QStringLiteral("ABC");
    FontGlyph plain({}, sans, 30, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    const QList<Rec> base = firstMoveTos(plain.glyphs({line}));
    ASSERT_EQ(base.size(), 3);

    // A horizontal offset shifts the pen for good: B moves by 5, and C after it moves by the same
    // 5.
    FontGlyph moved({{0, 0}, {5, 0}, {0, 0}}, sans, 30, 400, QString(), false, false, FontGlyph::AlignLeft,
                    0);
    const QList<Rec> m = firstMoveTos(moved.glyphs({line}));
    ASSERT_EQ(m.size(), 3);
    EXPECT_NEAR(m[0].x, base[0].x, 1e-3);
    EXPECT_NEAR(m[1].x, base[1].x + 5, 1e-3);
    EXPECT_NEAR(m[2].x, base[2].x + 5, 1e-3);

    // A vertical offset applies to its own character alone: B rises by 3, as y grows downwards,
    // and C is back at its usual height.
    FontGlyph lifted({{0, 0}, {0, -3}, {0, 0}}, sans, 30, 400, QString(), false, false, FontGlyph::AlignLeft,
                     0);
    const QList<Rec> l = firstMoveTos(lifted.glyphs({line}));
    ASSERT_EQ(l.size(), 3);
    EXPECT_NEAR(l[1].y, base[1].y - 3, 1e-3);
    EXPECT_NEAR(l[2].y, base[2].y, 1e-3);
}

TEST_F(FontGlyphTest, ArcKeepsEachPointsDistanceFromTheBendCentre)
{
    const QString line = QStringLiteral("ARC");
    FontGlyph straight({}, sans, 30, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    FontGlyph bent({}, sans, 30, 400, QString(), false, false, FontGlyph::AlignLeft, 180);
    const QFontMetrics m(bent.font());
    const QRect box = m.boundingRect(line);
    const double w = box.width();
    const double xMid = (box.left() + w) / 2;
    // A line of width w bent through 180 degrees, or pi, lies on a radius of w / pi, which is then
    // shifted by the middle of the text box. With w = 63, top -22 and bottom 0 this is 20.05 - 11
    // = 9.05. The box part is an integer division, so it drops any half.
    const double r = w / M_PI + (box.top() + box.bottom()) / 2;
    const QList<Rec> a = parse(straight.glyphs({line}));
    const QList<Rec> b = parse(bent.glyphs({line}));
    ASSERT_EQ(a.size(), b.size());
    int outline = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The bend may move points, but it must not add, drop or reorder records.
        ASSERT_EQ(a[i].code, b[i].code);
        // Only outline records are compared; the text, line and character records are not held to
        // the arc.
        if (a[i].code < 48 || a[i].code > 51)
            continue;
        ++outline;
        // A point's height above the bend centre on the straight line becomes its distance from
        // that centre on the arc, whatever its x was.
        EXPECT_NEAR(std::hypot(b[i].x - xMid, b[i].y - r), std::abs(a[i].y - r), 1e-2);
        // A point straight above the centre is not turned at all, so it keeps its x.
        if (std::abs(a[i].x - xMid) < 1e-9) {
            EXPECT_NEAR(b[i].x, a[i].x, 1e-3);
        }
    }
    // Makes sure the loop really compared outline points and didn't skip them all.
    EXPECT_GT(outline, 10);
}

TEST_F(FontGlyphTest, BoldWithoutABoldFaceThickensTheOutline)
{
    struct Case {
        QString family;
        int weight;
        bool embolden;
    };
    // The outline is thickened only when weight 700 is wanted and the family has no bold face. A
    // real bold face or weight 400 leaves it as it is.
    const Case cases[] = {
        {QStringLiteral("DejaVu Math TeX Gyre"), 700, true},
        {sans, 700, false},
        {QStringLiteral("DejaVu Sans [Foundry]"), 700, false}, // looked up as DejaVu Sans
        {QStringLiteral("DejaVu Math TeX Gyre"), 400, false},
    };
    for (const Case& c : cases) {
        FontGlyph glyph({}, c.family, 25, c.weight, QString(), false, false, FontGlyph::AlignLeft, 0);
        EXPECT_EQ(glyph.embolden(), c.embolden) << c.family.toStdString();
        EXPECT_DOUBLE_EQ(glyph.emboldenWidth(), c.embolden ? 1.0 : 0.0) << c.family.toStdString();
    }
}

TEST_F(FontGlyphTest, GlyphCountsPerUnit)
{
    FontGlyph glyph({}, sans, 20, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    // The trailing space counts as well: it has a glyph, even though that glyph draws nothing.
    EXPECT_EQ(glyph.glyphCounts(QStringLiteral("AB ")), (QList<int>{1, 1, 1}));
    EXPECT_TRUE(glyph.glyphCounts(QString()).isEmpty());
}

// The diagnostic switches are read once per process, so the test runs its
// checks in a child run of this program with the switches set.
void checkElementLinesAndBlankMoveTo()
{
    // The child runs just the switches test, which doesn't use the fixture, so the font has to be
    // added here.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    LogCapture log;
    FontGlyph glyph({}, sans, 30, 400, QString(), false, false, FontGlyph::AlignLeft, 0);
    const QList<Rec> recs = parse(glyph.glyphs({QStringLiteral("A B")}));
    const QRawFont& raw = glyph.rawFont();
    const quint32 a = raw.glyphIndexesForString(QStringLiteral("A")).first();
    const QPainterPath path = raw.pathForGlyph(a);
    EXPECT_TRUE(log.contains(
        QStringLiteral("glyph 'A' (U+0041, index %1): %2 element(s)").arg(a).arg(path.elementCount())));
    EXPECT_TRUE(log.contains(QStringLiteral("glyph ' ' (U+0020, index ")));
    EXPECT_TRUE(log.contains(QStringLiteral("  EMPTY PATH")));
    // The expected line is built with the same padding as the log, ten characters wide with three
    // decimals, since contains() compares the exact text.
    EXPECT_TRUE(log.contains(
        QString::asprintf("    [  0] MoveTo    (%10.3f, %10.3f)", path.elementAt(0).x, path.elementAt(0).y)));
    // The blank glyph starts a contour at the pen: A's advance along the line.
    const QList<QPointF> adv = raw.advancesForGlyphIndexes(raw.glyphIndexesForString(QStringLiteral("A")),
                                                           QRawFont::SeparateAdvances);
    // Looks for a move on the baseline exactly one advance of A along, where the space begins.
    // Without the switch a space yields no move record.
    bool blankMove = false;
    for (const Rec& r : recs)
        blankMove = blankMove || (r.code == 48 && std::abs(r.x - adv[0].x()) < 1e-3 && r.y == 0);
    EXPECT_TRUE(blankMove);
}

TEST(FontGlyphSwitches, ElementLinesAndBlankMoveTo)
{
    // The variable marks the child run. Returning here keeps the child from starting a child of
    // its own, and so on without end.
    if (!qEnvironmentVariableIsEmpty("HB_GLYPH_ELEMENTS")) {
        checkElementLinesAndBlankMoveTo(); // the child run
        return;
    }
    QProcess child;
    // setProcessEnvironment replaces the whole environment, so the copy starts from the current
    // one and the child keeps its paths and platform settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HB_GLYPH_ELEMENTS"), QStringLiteral("1"));
    env.insert(QStringLiteral("HB_SIM_BLANK_MOVETO"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Standard output and error are read together, so a failure message shows up whichever of them
    // the child used.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names this very test, so renaming the test means changing the string as well.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FontGlyphSwitches.ElementLinesAndBlankMoveTo")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code alone isn't enough: googletest also returns 0 when a filter matches no test.
    // The summary line proves that one test ran and passed.
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

} // namespace fontglyphtest
