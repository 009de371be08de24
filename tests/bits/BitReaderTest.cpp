/*
 * Checks the trip of a bit library from Bit objects to XML and back, and pins down what the reader
 * makes of odd or damaged input. Most tests wrap a short XML body with library(), write it to a
 * temporary folder and collect the resulting bits, often with the flag that tells whether reading
 * stopped early. The writing tests call create, writeNext and close in that order, then compare
 * the file's text or read it again with a fresh reader. Damage has grades: some elements are
 * skipped, some end the reading but keep the bit so far, and some drop the bit as well.
 */
#include "bits/BitReader.h"
#include "bits/Bit.h"

#include "support/LogCapture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Gives each test its own temporary folder, so files of the same name in two tests never meet. The
// folder and its content go away with the fixture object.
class BitReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Returns the full path of the new file. The QFile closes in its destructor on return, which
    // flushes the bytes, so the caller can open the path straight away. A second call with the
    // same name replaces the content, because WriteOnly truncates.
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Every bit of a library file, in order; reports whether reading stopped early.
    std::vector<std::unique_ptr<Bit>> readAll(const QString& path, bool* early = nullptr)
    {
        std::vector<std::unique_ptr<Bit>> bits;
        BitReader reader;
        // A file that cannot be opened gives an empty list, just as an empty library would, and
        // leaves *early as the caller set it.
        if (!reader.open(path))
            return bits;
        // readNext hands over a Bit that the unique_ptr then owns. Null ends the loop both at the
        // regular end and after a fault; stoppedEarly tells the two apart.
        while (Bit* bit = reader.readNext())
            bits.emplace_back(bit);
        if (early)
            *early = reader.stoppedEarly();
        reader.close();
        return bits;
    }

    // Uses the name lib.xml each time, so a later call in the same test overwrites the earlier
    // text. Bits already returned are not affected, since the reader is closed by then.
    std::vector<std::unique_ptr<Bit>> readText(const QByteArray& text, bool* early = nullptr)
    {
        return readAll(write("lib.xml", text), early);
    }
};

// Puts the XML declaration and the BitList root around the body. The body goes in unescaped, so
// tests can plant unknown, misplaced or broken elements in it.
QByteArray library(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BitList>\n" + body + "</BitList>\n";
}

// A bit with every field set to a value that differs from the defaults.
void fillEveryField(Bit& bit)
{
    Bit::Description& d = bit.description;
    d.id = 0x40000123;
    // The quote, angle brackets and ampersand test the escaping, and the outer spaces would be
    // lost if the reader trimmed the name.
    d.name = QString::fromUtf8(" 1/4\" Spiral <Down> & Co ");
    d.icon = 12;
    d.toolType = Bit::Form;
    d.formType = Bit::OgeeFilet;
    d.material = "Hard & soft wood";
    d.machine = "Tarvish2";
    // The largest value that 16 unsigned bits hold; a signed 16-bit step on the way would turn it
    // into -1.
    d.toolNumber = 65535;
    d.surface = 1;
    d.surfaceOffset = 1;
    d.searchRange = 1;
    d.velocityMode = 1;
    d.notes = "Two\nlines";
    // Two entries, one with a space inside, show that the list comes back as a list and is not
    // split at spaces.
    d.alsoKnownAs = QStringList{"Spiral", "Down cut"};
    d.angle = -30;
    d.diameter = 0.25f;
    d.maxDepth = 1.5f;
    d.minorDiameter = 0.125f;
    // 0.0625 needs four decimals, one more than the writer gives, so this size is the one that
    // comes back changed, as 0.063.
    d.radius = 0.0625f;
    d.height = 0.5f;
    d.plungeVel = 0.3f;
    d.cleanVel = 0.4f;
    d.cleanDepth = 0.05f;
    d.maxPass = 0.125f;
    d.fillet = 0.1f;
    d.defaultDepth = 0.375f;
    d.rpm = 18000;
    d.power = 55;
    d.profile.addLine(QVector2D(0.1f, 2), QVector2D(1, 0.5f));
    // 0.333333 needs six decimals. It comes back whole, which shows that outline points are not
    // cut to three decimals as the sizes are.
    d.profile.addArc(QVector2D(1, 0.5f), QVector2D(0.25f, 0.125f), QVector2D(0.333333f, 0.75f));
    // Each quality gets its own numbers, so a table stored under the wrong quality shows up.
    // VelTable alternates depth and velocity: quality 2 has stepover 30 and the velocities 4, 3.5
    // and 3 at the depths 0, 0.25 and 0.5.
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        d.carve[q].stepover = 10 * (q + 1);
        d.carve[q].vel = Bit::VelTable{0, 2.0f + q, 0.25f, 1.5f + q, 0.5f, 1.0f + q};
    }
    d.vectorVel = Bit::VelTable{0.125f, 0.9f, 0.25f, 0.8f, 0.75f, 0.7f};
}

} // namespace

// Compares field by field, so a field that the writer omits or the reader ignores fails under its
// own name. A mistake shared by writer and reader, such as a misspelt element, would pass here;
// WrittenDocumentByHand pins the spelling.
TEST_F(BitReaderTest, RoundTripOfEveryElement)
{
    Bit bit;
    fillEveryField(bit);
    const QString path = dir.filePath("user.xml");
    BitReader writer;
    ASSERT_TRUE(writer.create(path));
    EXPECT_TRUE(writer.writeNext(&bit, bit.description.id));
    // A null bit is refused, and the single bit read back below shows that the refused call adds
    // no bit to the file.
    EXPECT_FALSE(writer.writeNext(nullptr, 1));
    // close completes the document. From then on the writer answers false instead of adding a bit
    // behind the closing tag.
    ASSERT_TRUE(writer.close());
    EXPECT_FALSE(writer.writeNext(&bit, 1)) << "not writing any more";

    bool early = true;
    auto bits = readAll(path, &early);
    EXPECT_FALSE(early);
    ASSERT_EQ(bits.size(), 1u);
    const Bit::Description& a = bit.description;
    const Bit::Description& b = bits[0]->description;
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.name, a.name) << "the name keeps its spaces";
    EXPECT_EQ(b.icon, a.icon);
    EXPECT_EQ(b.toolType, a.toolType);
    EXPECT_EQ(b.formType, a.formType);
    EXPECT_EQ(b.material, a.material);
    EXPECT_EQ(b.machine, a.machine);
    EXPECT_EQ(b.toolNumber, a.toolNumber);
    EXPECT_EQ(b.surface, 1);
    EXPECT_EQ(b.surfaceOffset, 1);
    EXPECT_EQ(b.searchRange, 1);
    EXPECT_EQ(b.velocityMode, 1);
    EXPECT_EQ(b.notes, a.notes);
    EXPECT_EQ(b.alsoKnownAs, a.alsoKnownAs);
    EXPECT_EQ(b.angle, a.angle);
    EXPECT_FLOAT_EQ(b.diameter, 0.25f);
    EXPECT_FLOAT_EQ(b.maxDepth, 1.5f);
    EXPECT_FLOAT_EQ(b.minorDiameter, 0.125f);
    EXPECT_FLOAT_EQ(b.radius, 0.063f) << "three decimals";
    EXPECT_FLOAT_EQ(b.height, 0.5f);
    EXPECT_FLOAT_EQ(b.plungeVel, 0.3f);
    EXPECT_FLOAT_EQ(b.cleanVel, 0.4f);
    EXPECT_FLOAT_EQ(b.cleanDepth, 0.05f);
    EXPECT_FLOAT_EQ(b.maxPass, 0.125f);
    EXPECT_FLOAT_EQ(b.fillet, 0.1f);
    EXPECT_FLOAT_EQ(b.defaultDepth, 0.375f);
    EXPECT_EQ(b.rpm, 18000);
    EXPECT_EQ(b.power, 55);
    const auto shapes = b.profile.shapeList();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes[0].type, BitProfile::Line);
    EXPECT_EQ(shapes[0].points, (QList<QVector2D>{QVector2D(0.1f, 2), QVector2D(1, 0.5f)}));
    EXPECT_EQ(shapes[1].type, BitProfile::Arc);
    EXPECT_EQ(shapes[1].points,
              (QList<QVector2D>{QVector2D(1, 0.5f), QVector2D(0.25f, 0.125f), QVector2D(0.333333f, 0.75f)}));
    for (int q = 0; q < QUALITY_CARVE_COUNT; ++q) {
        EXPECT_EQ(b.carve[q].stepover, a.carve[q].stepover) << q;
        EXPECT_EQ(b.carve[q].vel, a.carve[q].vel) << q;
    }
    EXPECT_EQ(b.vectorVel, a.vectorVel);
}

// Compares the whole text of the file, so element order, tabs, number format and the wording of
// the flags are fixed here. A change to the writer that still reads back correctly fails in this
// test.
TEST_F(BitReaderTest, WrittenDocumentByHand)
{
    Bit bit;
    Bit::Description& d = bit.description;
    d.name = "V";
    d.toolType = Bit::VBit;
    // Sizes are written with three decimals, so this one appears as 0.123.
    d.diameter = 0.12345f;
    d.angle = 90;
    d.alsoKnownAs = QStringList{"Vee"};
    d.profile.addLine(QVector2D(0.1f, 2), QVector2D(1, 0));
    // One quality is filled and three stay at zero, to show that an empty table is still written
    // with its rows.
    d.carve[QUALITY_BEST].stepover = 15;
    d.carve[QUALITY_BEST].vel = Bit::VelTable{0, 1.5f, 0.25f, 1.0f, 0, 0};
    d.vectorVel.vel0 = 0.75f;
    d.formType = 99; // no word: an empty element
    const QString path = dir.filePath("one.xml");
    BitReader writer;
    ASSERT_TRUE(writer.create(path));
    // The ID attribute comes from the second argument: the test sets no id on the bit itself, yet
    // the file says 7.
    writer.writeNext(&bit, 7);
    ASSERT_TRUE(writer.close());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A carve table is written with three rows, used or not; this block stands for the rows of
    // Draft, Good and Optimal.
    const QByteArray zeroRows = "\t\t\t\t<Velocity depth=\"0.000\">0.000</Velocity>\n"
                                "\t\t\t\t<Velocity depth=\"0.000\">0.000</Velocity>\n"
                                "\t\t\t\t<Velocity depth=\"0.000\">0.000</Velocity>\n";
    // The four flags each have a Flags element with a phrase for the value 0 too. A power of 0
    // produces no Power element, and the Vector table has no Stepover, unlike the carve tables.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<BitList>\n"
                                "\t<Bit ID=\"7\">\n"
                                "\t\t<Name>V</Name>\n"
                                "\t\t<Icon>0</Icon>\n"
                                "\t\t<ToolType>V-Bit</ToolType>\n"
                                "\t\t<FormType></FormType>\n"
                                "\t\t<Material></Material>\n"
                                "\t\t<Machine></Machine>\n"
                                "\t\t<ToolNumber>0</ToolNumber>\n"
                                "\t\t<Flags>Touch Plate Surface</Flags>\n"
                                "\t\t<Flags>No Surface Offset</Flags>\n"
                                "\t\t<Flags>Normal Search Range</Flags>\n"
                                "\t\t<Flags>Absolute Velocity</Flags>\n"
                                "\t\t<Notes></Notes>\n"
                                "\t\t<AlsoKnownAs>Vee</AlsoKnownAs>\n"
                                "\t\t<Angle>90</Angle>\n"
                                "\t\t<Diameter>0.123</Diameter>\n"
                                "\t\t<MaxDepth>0.000</MaxDepth>\n"
                                "\t\t<MinorDiameter>0.000</MinorDiameter>\n"
                                "\t\t<Radius>0.000</Radius>\n"
                                "\t\t<Height>0.000</Height>\n"
                                "\t\t<PlungeVel>0.000</PlungeVel>\n"
                                "\t\t<CleanVel>0.000</CleanVel>\n"
                                "\t\t<CleanDepth>0.000</CleanDepth>\n"
                                "\t\t<MaxPass>0.000</MaxPass>\n"
                                "\t\t<Fillet>0.000</Fillet>\n"
                                "\t\t<DefaultDepth>0.000</DefaultDepth>\n"
                                "\t\t<RPM>0</RPM>\n"
                                "\t\t<Profile>\n"
                                "\t\t\t<Line p1=\"0.1,2\" p2=\"1,0\"/>\n"
                                "\t\t</Profile>\n"
                                "\t\t<Operation type=\"Carve\">\n"
                                "\t\t\t<VelTable quality=\"Draft\">\n" +
                                zeroRows +
                                "\t\t\t\t<Stepover>0</Stepover>\n"
                                "\t\t\t</VelTable>\n"
                                "\t\t\t<VelTable quality=\"Good\">\n" +
                                zeroRows +
                                "\t\t\t\t<Stepover>0</Stepover>\n"
                                "\t\t\t</VelTable>\n"
                                "\t\t\t<VelTable quality=\"Best\">\n"
                                "\t\t\t\t<Velocity depth=\"0.000\">1.500</Velocity>\n"
                                "\t\t\t\t<Velocity depth=\"0.250\">1.000</Velocity>\n"
                                "\t\t\t\t<Velocity depth=\"0.000\">0.000</Velocity>\n"
                                "\t\t\t\t<Stepover>15</Stepover>\n"
                                "\t\t\t</VelTable>\n"
                                "\t\t\t<VelTable quality=\"Optimal\">\n" +
                                zeroRows +
                                "\t\t\t\t<Stepover>0</Stepover>\n"
                                "\t\t\t</VelTable>\n"
                                "\t\t</Operation>\n"
                                "\t\t<Operation type=\"Vector\">\n"
                                "\t\t\t<VelTable quality=\"Default\">\n"
                                "\t\t\t\t<Velocity depth=\"0.000\">0.750</Velocity>\n"
                                "\t\t\t\t<Velocity depth=\"0.000\">0.000</Velocity>\n"
                                "\t\t\t\t<Velocity depth=\"0.000\">0.000</Velocity>\n"
                                "\t\t\t</VelTable>\n"
                                "\t\t</Operation>\n"
                                "\t</Bit>\n"
                                "</BitList>\n";
    // As std::string, both sides are printed as text by gtest, so a mismatch can be read line by
    // line.
    EXPECT_EQ(file.readAll().toStdString(), expected.toStdString());

    // Read back: the unknown form type reads as None, the power stays 0.
    auto bits = readAll(path);
    ASSERT_EQ(bits.size(), 1u);
    EXPECT_EQ(bits[0]->description.formType, Bit::FormNone);
    EXPECT_EQ(bits[0]->description.power, 0);
}

// Puts one element at a time into an otherwise empty bit and checks the field it sets, including
// the fallback for text that does not fit.
TEST_F(BitReaderTest, ValueWordsAndNumbers)
{
    struct Case {
        const char* element;
        const char* text;
        std::function<bool(const Bit::Description&)> check;
    };
    // Words match with their case: keyhole ends as Ballnose just as the unknown Saw does. A number
    // must use up the whole text, so 12x gives 0 and not 12. A size that is not a finite float,
    // such as nan or 1e99, gives 0 too. Power is clamped to the range 0 to 100. Icon keeps the low
    // 16 bits: 70000 - 65536 = 4464. Name keeps its outer spaces, whereas AlsoKnownAs is trimmed,
    // and dropped when blank.
    const Case cases[] = {
        {"ToolType", "Keyhole", [](auto& d) { return d.toolType == Bit::Keyhole; }},
        {"ToolType", "keyhole", [](auto& d) { return d.toolType == Bit::Ballnose; }},
        {"ToolType", "Saw", [](auto& d) { return d.toolType == Bit::Ballnose; }},
        {"FormType", "Double Roundover", [](auto& d) { return d.formType == Bit::DoubleRoundover; }},
        {"Power", "150", [](auto& d) { return d.power == 100; }},
        {"Power", "-5", [](auto& d) { return d.power == 0; }},
        {"Flags", "Expanded Search Range",
         [](auto& d) { return d.searchRange == 1 && d.surface == 0 && d.velocityMode == 0; }},
        {"Flags", "Relative Velocity", [](auto& d) { return d.velocityMode == 1 && d.searchRange == 0; }},
        {"Flags", "Laser Surface Offset", [](auto& d) { return d.surfaceOffset == 1; }},
        {"Flags", "Something else",
         [](auto& d) {
             // An unknown phrase changes none of the four flags and is not treated as a fault.
             return d.surface == 0 && d.surfaceOffset == 0 && d.searchRange == 0 && d.velocityMode == 0;
         }},
        {"AlsoKnownAs", "   ", [](auto& d) { return d.alsoKnownAs.isEmpty(); }},
        {"AlsoKnownAs", "  Old Name  ", [](auto& d) { return d.alsoKnownAs == QStringList{"Old Name"}; }},
        {"Icon", "70000", [](auto& d) { return d.icon == 4464; }},
        {"Angle", "-90", [](auto& d) { return d.angle == -90; }},
        {"RPM", "12x", [](auto& d) { return d.rpm == 0; }},
        {"Diameter", "abc", [](auto& d) { return d.diameter == 0; }},
        {"Diameter", "nan", [](auto& d) { return d.diameter == 0; }},
        {"Diameter", "1e99", [](auto& d) { return d.diameter == 0; }},
        {"Name", "  spaced  ", [](auto& d) { return d.name == "  spaced  "; }},
    };
    for (const Case& c : cases) {
        const QByteArray body =
            QByteArray("<Bit ID=\"5\"><") + c.element + ">" + c.text + "</" + c.element + "></Bit>";
        auto bits = readText(library(body));
        // ASSERT rather than EXPECT, because the next line reads bits[0], which must exist.
        ASSERT_EQ(bits.size(), 1u) << c.element << " " << c.text;
        EXPECT_TRUE(c.check(bits[0]->description)) << c.element << " " << c.text;
    }
    // A bit that names nothing keeps the values of an empty bit.
    auto bare = readText(library("<Bit ID=\"3\"/>"));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0]->description.name, "Unnamed");
    EXPECT_EQ(bare[0]->description.id, 3);
}

// An ID that is present but not usable still yields a bit, with the id 0: abc is no number, and
// 4294967296 is 2 to the power of 32, one more than 32 bits can hold. Negative ids are kept. A bit
// with no ID at all is another matter and ends the reading, as WhereReadingStops shows.
TEST_F(BitReaderTest, Ids)
{
    auto bits = readText(library("<Bit ID=\"abc\"/><Bit ID=\"4294967296\"/><Bit ID=\"-7\"/>"));
    ASSERT_EQ(bits.size(), 3u);
    EXPECT_EQ(bits[0]->description.id, 0);
    EXPECT_EQ(bits[1]->description.id, 0);
    EXPECT_EQ(bits[2]->description.id, -7);
}

// BitList need not be the root: an element around it is accepted. With another element in front of
// it, as Tool is here, open fails even though a BitList follows.
TEST_F(BitReaderTest, OpeningNeedsABitList)
{
    BitReader reader;
    EXPECT_FALSE(reader.open(dir.filePath("missing.xml")));
    EXPECT_FALSE(reader.open(write("other.xml", "<Tools><Tool/><BitList><Bit ID=\"1\"/></BitList></Tools>")));
    // After a failed open readNext answers null, so a caller that misses the failure sees an empty
    // library.
    EXPECT_EQ(reader.readNext(), nullptr);
    EXPECT_TRUE(reader.open(write("nested.xml", "<Tools><BitList><Bit ID=\"1\"/></BitList></Tools>")));
    std::unique_ptr<Bit> bit(reader.readNext());
    EXPECT_NE(bit, nullptr);
}

// Fixes how many bits come back for each kind of irregularity and whether the reader reports that
// it stopped before the end.
TEST_F(BitReaderTest, WhereReadingStops)
{
    struct Case {
        const char* what;
        QByteArray body;
        // Number of bits returned, counting a last one that may be incomplete.
        int bits;
        bool early;
    };
    // In three cases the bit being read when the trouble starts is still returned: after the empty
    // Line, in the broken XML, where the bit named B makes the count 2, and when Name holds an
    // element. A missing ID or the stray Junk comes up between bits, so the count stays at the
    // bits before it, 2 and 1. An unknown element inside a bit is passed over with its children
    // and text, and reading goes on.
    const Case cases[] = {
        {"complete", "<Bit ID=\"1\"/><Bit ID=\"2\"/>", 2, false},
        {"third bit without id", "<Bit ID=\"1\"/><Bit ID=\"2\"/><Bit/><Bit ID=\"4\"/>", 2, true},
        {"stray empty element", "<Bit ID=\"1\"/><Junk/><Bit ID=\"2\"/>", 1, true},
        {"empty Line inside a bit", "<Bit ID=\"1\"><Name>A</Name><Line/><Name>B</Name></Bit><Bit ID=\"2\"/>",
         1, true},
        {"unknown element is skipped",
         "<Bit ID=\"1\"><Colour><Red/>x</Colour><Name>A</Name></Bit><Bit ID=\"2\"/>", 2, false},
        {"broken XML", "<Bit ID=\"1\"><Name>A</Name></Bit><Bit ID=\"2\"><Name>B</Nam></Bit><Bit ID=\"3\"/>",
         2, true},
        {"element inside a text element", "<Bit ID=\"1\"><Name>A<b/></Name></Bit><Bit ID=\"2\"/>", 1, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the flag is not set
        // at all.
        bool early = !c.early;
        auto bits = readText(library(c.body), &early);
        EXPECT_EQ(int(bits.size()), c.bits) << c.what;
        EXPECT_EQ(early, c.early) << c.what;
    }
    // Looks inside such an incomplete bit: the second Name does not replace A. A caller gets no
    // sign of this from the bit itself and has to ask stoppedEarly.
    bool early = false;
    auto bits = readText(library("<Bit ID=\"1\"><Name>A</Name><Line/><Name>B</Name></Bit>"), &early);
    ASSERT_EQ(bits.size(), 1u);
    EXPECT_EQ(bits[0]->description.name, "A") << "the children after the stray Line are not read";
}

TEST_F(BitReaderTest, UnknownTagIsLogged)
{
    // Created before the read, since the message is logged during it. The text names BitManager
    // although a BitReader does the work, so a search of the log needs that word.
    LogCapture log;
    auto bits = readText(library("<Bit ID=\"1\"><Colour>red</Colour></Bit>"));
    EXPECT_EQ(bits.size(), 1u);
    EXPECT_TRUE(log.contains("BitManager: unknown tag"));
}

// Shows which table the rows and the stepover land in, depending on the operation and the quality.
TEST_F(BitReaderTest, VelocityTables)
{
    // Two of the three rows a table can hold. They are filled in order: 0.1 and 3 become depth0
    // and vel0, 0.2 and 2 become depth1 and vel1.
    const QByteArray rows = "<Velocity depth=\"0.1\">3</Velocity><Velocity depth=\"0.2\">2</Velocity>";
    struct Case {
        const char* what;
        QByteArray op;
        std::function<bool(const Bit::Description&)> check;
    };
    // The carve index follows the quality word: Draft 0, Good 1, Best 2, Optimal 3. A missing or
    // unknown word falls back to Draft. Under Vector the rows go to vectorVel whatever the quality
    // says, yet a Stepover there still goes to the carve table that the quality names.
    const Case cases[] = {
        {"unknown operation is skipped whole",
         "<Operation type=\"Drill\"><VelTable quality=\"Good\">" + rows +
             "<Stepover>9</Stepover></VelTable></Operation>",
         [](auto& d) { return d.carve[1].vel.vel0 == 0 && d.carve[1].stepover == 0; }},
        {"no quality fills Draft", "<Operation type=\"Carve\"><VelTable>" + rows + "</VelTable></Operation>",
         [](auto& d) { return d.carve[0].vel.depth0 == 0.1f && d.carve[0].vel.vel1 == 2.0f; }},
        {"unknown quality fills Draft",
         "<Operation type=\"Carve\"><VelTable quality=\"Fast\">" + rows + "</VelTable></Operation>",
         [](auto& d) { return d.carve[0].vel.vel0 == 3.0f; }},
        {"stepover before the rows",
         "<Operation type=\"Carve\"><VelTable quality=\"Optimal\"><Stepover>12</Stepover>" + rows +
             "</VelTable></Operation>",
         [](auto& d) {
             // A Stepover does not take the place of a row: the rows behind it still fill the
             // table from the first one.
             return d.carve[3].stepover == 12 && d.carve[3].vel.vel0 == 3.0f && d.carve[3].vel.vel1 == 2.0f;
         }},
        {"vector rows whatever the quality",
         "<Operation type=\"Vector\"><VelTable quality=\"Best\">" + rows + "</VelTable></Operation>",
         [](auto& d) { return d.vectorVel.vel0 == 3.0f && d.carve[2].vel.vel0 == 0; }},
        {"a stepover under Vector sets the carve table of its quality",
         "<Operation type=\"Vector\"><VelTable "
         "quality=\"Good\"><Stepover>7</Stepover></VelTable></Operation>",
         [](auto& d) { return d.carve[1].stepover == 7; }},
    };
    for (const Case& c : cases) {
        bool early = true;
        auto bits = readText(library("<Bit ID=\"1\">" + c.op + "</Bit>"), &early);
        ASSERT_EQ(bits.size(), 1u) << c.what;
        // All of these inputs are tolerated, including the skipped operation: none counts as an
        // early stop.
        EXPECT_FALSE(early) << c.what;
        EXPECT_TRUE(c.check(bits[0]->description)) << c.what;
    }
}

// Covers input that has no place to go. Unlike an empty Line, which leaves a partly read bit, it
// costs the whole bit.
TEST_F(BitReaderTest, OverfullTablesAreRefused)
{
    const QByteArray row = "<Velocity depth=\"0.1\">3</Velocity>";
    // A table has room for three rows, so the fourth is refused. Default is a known quality
    // without a carve table: Fast in the test above falls back to Draft, but Default is refused
    // once a row under Carve or a Stepover needs a carve table.
    const QByteArray cases[] = {
        "<Operation type=\"Carve\"><VelTable quality=\"Good\">" + row + row + row + row +
            "</VelTable></Operation>",
        "<Operation type=\"Vector\"><VelTable quality=\"Default\">" + row + row + row + row +
            "</VelTable></Operation>",
        "<Operation type=\"Carve\"><VelTable quality=\"Default\">" + row + "</VelTable></Operation>",
        "<Operation type=\"Vector\"><VelTable "
        "quality=\"Default\"><Stepover>5</Stepover></VelTable></Operation>",
    };
    for (const QByteArray& op : cases) {
        bool early = false;
        // The faulty bit stands between two good ones, so the result shows all three outcomes: bit
        // 1 is kept, bit 2 is dropped and bit 3 is not reached.
        auto bits = readText(library("<Bit ID=\"1\"/><Bit ID=\"2\">" + op + "</Bit><Bit ID=\"3\"/>"), &early);
        ASSERT_EQ(bits.size(), 1u) << op.constData();
        EXPECT_EQ(bits[0]->description.id, 1);
        EXPECT_TRUE(early) << op.constData();
    }
}

// Coordinates are read leniently. A missing second number is 0, so p2="1" gives (1, 0); a third
// number is ignored, so "0.5,0.5,9" gives (0.5, 0.5); text that is no number is 0, so "x,2" gives
// (0, 2). The unknown Circle adds no shape.
TEST_F(BitReaderTest, ProfileElements)
{
    auto bits =
        readText(library("<Bit ID=\"1\"><Profile><Line p1=\"0,1\" p2=\"1\"/><Circle r=\"3\"><x/></Circle>"
                         "<Arc p1=\"1,0\" p2=\"0.5,0.5,9\" p3=\"x,2\"/></Profile><Name>After</Name></Bit>"));
    ASSERT_EQ(bits.size(), 1u);
    const auto shapes = bits[0]->description.profile.shapeList();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes[0].points, (QList<QVector2D>{QVector2D(0, 1), QVector2D(1, 0)}));
    EXPECT_EQ(shapes[1].points, (QList<QVector2D>{QVector2D(1, 0), QVector2D(0.5f, 0.5f), QVector2D(0, 2)}));
    // Holds only if the reader finds the end of Profile again after passing over Circle and its
    // child.
    EXPECT_EQ(bits[0]->description.name, "After");

    // A Profile element replaces whatever outline came before.
    auto twice =
        readText(library("<Bit ID=\"1\"><Profile><Line p1=\"0,1\" p2=\"1,0\"/></Profile><Profile/></Bit>"));
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_TRUE(twice[0]->description.profile.isEmpty());
}

TEST_F(BitReaderTest, FailedWriteKeepsTheOldFile)
{
    const QString path = write("keep.xml", library("<Bit ID=\"1\"/>"));
    BitReader writer;
    // A missing folder is noticed by create itself, and errorString then has a text to show.
    EXPECT_FALSE(writer.create(dir.filePath("no/such/folder/x.xml")));
    EXPECT_FALSE(writer.errorString().isEmpty());

    // Writing to a folder that vanishes before the rename fails and reports it.
    QTemporaryDir gone;
    const QString lost = gone.filePath("lost.xml");
    // The same writer can be used again after a failed create.
    ASSERT_TRUE(writer.create(lost));
    Bit bit;
    writer.writeNext(&bit, 9);
    gone.remove();
    // This failure surfaces in close, where the file gets its final name, so a caller has to check
    // that result as well as the one from create.
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(QFile::exists(lost));

    auto bits = readAll(path);
    EXPECT_EQ(bits.size(), 1u);
}

// Ties the stock library to what is expected of it: 25 bits, ids below 1024 and a set of names
// that must be present. Adding or removing a stock bit means changing the count here.
TEST_F(BitReaderTest, StockLibraryReadsWhole)
{
    bool early = true;
    auto bits = readAll(HB_STOCK_BITS, &early);
    EXPECT_FALSE(early);
    EXPECT_EQ(bits.size(), 25u);
    QStringList names;
    for (const auto& bit : bits) {
        names << bit->description.name;
        EXPECT_LT(bit->description.id, 1024);
    }
    // contains compares whole names, so Cutting must exist by itself and is not met by 1/8"
    // Cutting.
    for (const char* wanted : {"90 Degree V", "1/8\" Cutting", "Rastering", "Etching", "Cutting", "Keyhole",
                               "1/16\" Carving", "1/8\" Deep Carve"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(wanted))) << wanted;

    // Stock sizes such as 1/16 inch are written with the decimals they need,
    // so that a search for a 0.0625-inch bit finds one.
    const auto sixteenth = std::find_if(
        bits.begin(), bits.end(), [](const auto& b) { return b->description.name == "1/16\" Carving"; });
    // Ends the test before the iterator is dereferenced if the bit is missing.
    ASSERT_NE(sixteenth, bits.end());
    // Compared exactly: a stock size of 0.063 would pass the tolerance used further down but fails
    // here.
    EXPECT_EQ((*sixteenth)->description.diameter, 0.0625f);

    // Written back by the program, every value comes back within the three
    // decimals of the writer.
    const QString path = dir.filePath("again.xml");
    BitReader writer;
    ASSERT_TRUE(writer.create(path));
    // The writer borrows the bits and the vector keeps them for the comparison. They are written
    // in vector order, so index i means the same bit in both lists.
    for (const auto& bit : bits)
        writer.writeNext(bit.get(), bit->description.id);
    ASSERT_TRUE(writer.close());
    auto again = readAll(path);
    ASSERT_EQ(again.size(), bits.size());
    for (size_t i = 0; i < bits.size(); ++i) {
        const Bit::Description& a = bits[i]->description;
        const Bit::Description& b = again[i]->description;
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.alsoKnownAs, b.alsoKnownAs);
        EXPECT_EQ(a.profile.shapeList(), b.profile.shapeList());
        // Rounding to three decimals moves a value by at most 0.0005, as 0.0625 to 0.063 does; the
        // rest of the tolerance leaves room for float error.
        EXPECT_NEAR(a.diameter, b.diameter, 0.00051);
        EXPECT_NEAR(a.radius, b.radius, 0.00051);
        for (int q = 0; q < QUALITY_CARVE_COUNT; ++q)
            EXPECT_EQ(a.carve[q], b.carve[q]) << a.name.toStdString();
        EXPECT_EQ(a.vectorVel, b.vectorVel);
    }
}
