// Damaged and hostile DXF files: each refusal of the pre-scan, garbage, truncations and
// mutations. None may crash, hang or hand anything read before a failure to the caller.
#include "DxfWriter.h"

#include "dxf/DXFEntity.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFParser.h"
#include "dxf/DxfPreScan.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds damaged DXF bytes through the whole import and checks that each run ends in an orderly
// result. importBytes writes the bytes to a temporary file, lets DXFParser read it, checks the
// rules that hold for every outcome and hands back an Outcome holding no entities. The refusal
// tests also call DxfPreScan::check directly, since it gives the precise reason that the import's
// own message leaves out. The other tests damage bytes by cutting or editing a good drawing or by
// drawing random ones from fixed seeds, so a failing round can be repeated.
struct Outcome {
    E_DXF_IMPORT_ERROR result;
    QString text;
    qsizetype count;
};

// Two rules are checked here for all callers: a failed import leaves the list empty, and whatever
// entities do arrive are valid. A test that accepts nearly any result code still relies on these
// checks.
Outcome importBytes(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.dxf"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out what QFile still buffers; the parser opens the path on its own and would
    // otherwise see a short file.
    f.close();
    DXFParser parser;
    DXFEntityList list;
    QString text;
    const E_DXF_IMPORT_ERROR r = parser.import(path, &list, &text);
    // Read before deleteEntities(), because the caller needs the number after the entities are
    // gone.
    const qsizetype n = list.count();
    // What the caller gets: nothing on a failure, only valid entities otherwise.
    if (r >= E_DXF_IMPORT_ERROR_FAILED && r <= E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION) {
        EXPECT_EQ(n, 0) << int(r);
    }
    for (DXFEntity* e : list)
        EXPECT_TRUE(e->isValid());
    list.deleteEntities();
    return {r, text, n};
}

// Holds several kinds of entity, with bulges, a closed and an open polyline and a spline with
// knots, so that cuts and mutations reach many branches of the reader.
QByteArray goodDrawing()
{
    DxfWriter w;
    w.header(4).entities().line(0, 0, 10, 0).arc(5, 5, 2, 0, 180).circle(3, 3, 1);
    w.ellipse(0, 0, 3, 1, 0.5, 0, 1.5);
    w.lwpolyline({{0, 0}, {4, 0, 0.5}, {4, 4}}, true);
    w.polyline({{0, 0}, {1, 1, 0.3}, {2, 0}}, false);
    w.spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    w.textItem(QStringLiteral("label"));
    return w.endSection().eof().text;
}

TEST(DXFHostile, PreScanRefusals)
{
    // Ends inside the open ENTITIES section; entity() adds the body under test and closes the
    // file.
    const QByteArray head = DxfWriter().entities().line(0, 0, 1, 1).text;
    struct Case {
        QByteArray bytes;
        const char* label;
        // A file without its end marker is read up to its last whole entity instead.
        bool cut = false;
    };
    // The body must consist of whole pairs of a code line and a value line. An odd line would
    // shift the pairing of everything after it and the case would be refused for another reason.
    const auto entity = [&](const QByteArray& body) { return head + body + "0\nENDSEC\n0\nEOF\n"; };
    // Most rows set a count against what follows it. A declared count sizes storage before the
    // data arrives, so it must not be negative, must not exceed the pairs left in the file, and
    // must come before the first coordinate or bulge it covers.
    const Case cases[] = {
        {entity("0\nTEXT\n1\n" + QByteArray(1024, 'x') + "\n"), "a value line of 1,024 bytes"},
        {entity(QByteArray(2000, ' ') + "0\nLINE\n"), "a long code line"},
        {head + QByteArray(1500, '7'), "a long last line without its pair", true},
        {entity("0\nLWPOLYLINE\n90\n-1\n70\n0\n"), "a negative vertex count"},
        {entity("0\nLWPOLYLINE\n90\n1000000000\n70\n0\n10\n0\n20\n0\n"), "a count above the pairs left"},
        {entity("0\nLWPOLYLINE\n10\n0\n20\n0\n90\n2\n10\n1\n20\n1\n"), "a coordinate before its count"},
        {entity("0\nLWPOLYLINE\n90\n2\n42\n1\n10\n0\n20\n0\n10\n1\n20\n1\n"), "a bulge before the first vertex"},
        {entity("0\nLWPOLYLINE\n90\n0\n10\n0\n42\n1\n"), "a bulge with no room"},
        {entity("0\nSPLINE\n71\n3\n72\n2000000000\n73\n4\n"), "a knot count above the pairs left"},
        {entity("0\nSPLINE\n71\n3\n73\n-5\n"), "a negative control point count"},
        {entity("0\nSPLINE\n71\n3\n74\n99999\n"), "a fit point count above the pairs left"},
        {entity("0\nSPLINE\n71\n1\n10\n0\n20\n0\n72\n4\n73\n2\n"), "spline data before its count"},
        {entity("0\nLEADER\n76\n50000\n10\n0\n20\n0\n"), "a leader count above the pairs left"},
        {entity("0\n lwpolyline \n90\n-3\n"), "blanks and case do not hide a polyline"},
        {entity("0\nLWPOLYLINE\n70\n1\n"), "a polyline without its count"},
        {entity("0\nSPLINE\n71\n3\n72\n0\n"), "a spline without its control point count"},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_FALSE(DxfPreScan::check(c.bytes, &reason)) << c.label;
        EXPECT_FALSE(reason.isEmpty()) << c.label;
        const Outcome o = importBytes(c.bytes);
        if (c.cut) {
            // The LINE in head is the last entity and the file breaks off before anything closes
            // it, so it does not count as whole and nothing is left to import.
            EXPECT_EQ(o.result, E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT) << c.label;
            EXPECT_TRUE(o.text.contains(QStringLiteral("incomplete"))) << c.label << qPrintable(o.text);
            continue;
        }
        EXPECT_EQ(o.result, E_DXF_IMPORT_ERROR_FAILED) << c.label;
        // The user sees this general text; the precise reason comes from check() alone.
        EXPECT_EQ(o.text, QStringLiteral("The DXF file could not be imported due to an internal error.\n")) << c.label;
    }
    // Right at the limits: a line of 1,023 bytes and a count equal to the pairs left pass.
    EXPECT_TRUE(DxfPreScan::check(entity("0\nTEXT\n1\n" + QByteArray(1023, 'x') + "\n"), nullptr));
    // Two vertices are declared and exactly two pairs follow, the x and the y of one vertex. The
    // limit is on pairs, not on complete vertices.
    EXPECT_TRUE(DxfPreScan::check("0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n", nullptr));
    // A file cut inside a polyline: the tokeniser never emits it, so nothing is stale.
    EXPECT_TRUE(DxfPreScan::check("0\nLWPOLYLINE\n70\n1\n", nullptr));
    EXPECT_TRUE(DxfPreScan::check(goodDrawing(), nullptr));
}

TEST(DXFHostile, TooManyEntities)
{
    QByteArray bytes;
    // Room for 4 bytes per entity, about 8 MB, so that the loop does not keep growing the array.
    bytes.reserve(4 * 2000002);
    for (int i = 0; i < 2000001; ++i)
        bytes += "0\nX\n";
    QString reason;
    EXPECT_FALSE(DxfPreScan::check(bytes, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("2,000,000")));
    // Takes off two entities of 4 bytes each, leaving 1,999,999.
    bytes.chop(8);
    EXPECT_TRUE(DxfPreScan::check(bytes, nullptr));
}

TEST(DXFHostile, FileOverTheSizeLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.dxf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit is enough, and resizing avoids producing real content of that size.
    ASSERT_TRUE(f.resize(DxfPreScan::kMaxFileBytes + 1)); // sparse: nothing is written
    f.close();
    DXFParser parser;
    DXFEntityList list;
    QString text;
    EXPECT_EQ(parser.import(path, &list, &text), E_DXF_IMPORT_ERROR_FAILED);
    EXPECT_TRUE(list.isEmpty());
}

TEST(DXFHostile, Garbage)
{
    QRandomGenerator random(151);
    for (int round = 0; round < 40; ++round) {
        // The length is 1 to 2,999 bytes, as the upper bound is exclusive. The loop below fills
        // every byte, so none is used uninitialised.
        QByteArray bytes(int(random.bounded(1, 3000)), Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        if (round % 2) // lines short enough to reach the tokeniser
            for (qsizetype i = 0; i < bytes.size(); i += 1 + qsizetype(random.bounded(40)))
                bytes[i] = '\n';
        const Outcome o = importBytes(bytes);
        EXPECT_TRUE(o.result >= E_DXF_IMPORT_ERROR_FAILED && o.result <= E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION)
            << round << " gave " << int(o.result);
    }
}

TEST(DXFHostile, CutEveryNinetySevenBytes)
{
    const QByteArray whole = goodDrawing();
    // Starts with an empty file. The step of 97 lets the cuts fall at varying places within codes,
    // values and entities.
    for (qsizetype n = 0; n < whole.size(); n += 97) {
        const Outcome o = importBytes(whole.left(n));
        // A cut may leave nothing or many whole entities, so any defined result is accepted;
        // importBytes checks that the list fits it.
        EXPECT_TRUE(o.result >= E_DXF_IMPORT_ERROR_NONE && o.result <= E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND) << n;
    }
    EXPECT_EQ(importBytes(whole).result, E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID);
}

TEST(DXFHostile, Mutations)
{
    const QByteArray whole = goodDrawing();
    QRandomGenerator random(97);
    const char* const values[] = {"nan", "inf", "-inf", "1e300", "-1e300", "1e400", "0", "-1", "99999999999",
                                  "LWPOLYLINE", "SPLINE", "SEQEND", "VERTEX", "", "42", "10"};
    // Splitting on newlines and joining again gives the same bytes, so each difference comes from
    // a mutation.
    QList<QByteArray> lines = whole.split('\n');
    for (int round = 0; round < 200; ++round) {
        // Each round starts from the undamaged lines, so damage never adds up beyond three edits.
        QList<QByteArray> copy = lines;
        for (int k = 0; k < 3; ++k) {
            const qsizetype i = qsizetype(random.bounded(int(copy.size())));
            switch (random.bounded(3)) {
            case 0:
                copy[i] = values[random.bounded(int(sizeof values / sizeof values[0]))];
                break;
            case 1:
                // Removing or inserting a single line swaps the roles of codes and values for the
                // rest of the file, while replacing one keeps the pairing and damages just that
                // place.
                copy.removeAt(i);
                break;
            default:
                copy.insert(i, copy[qsizetype(random.bounded(int(copy.size())))]);
                break;
            }
        }
        const Outcome o = importBytes(copy.join('\n'));
        EXPECT_TRUE(o.result >= E_DXF_IMPORT_ERROR_NONE && o.result <= E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND)
            << round;
    }
}

} // namespace
