// The DXF reader on files the tests write: result codes with their texts, units, polylines,
// blocks and hatches, elliptic arcs and mirrored items.
#include "DxfWriter.h"

#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFParser.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFSpline.h"
#include "dxf/DxfCreator.h"

#include "curves/SplineUtil.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes a drawing to a temporary folder, imports it and keeps everything a test wants to look at.
// The constructor body runs once all members exist, so the parser can fill list and text at once.
// The entities belong to this object, and QTemporaryDir makes it uncopyable, so they are freed
// once.
struct Import {
    explicit Import(const DxfWriter& w)
    {
        path = dir.filePath(QStringLiteral("drawing.dxf"));
        w.save(path);
        result = parser.import(path, &list, &text);
    }
    // The entities are freed before the members go, because the list does not do it by itself.
    // Pointers taken from in.list or from a polyline in it are therefore good only while the
    // Import lives.
    ~Import() { list.deleteEntities(); }
    QTemporaryDir dir;
    QString path;
    DXFParser parser;
    DXFEntityList list;
    QString text;
    E_DXF_IMPORT_ERROR result;
};

// Shared by the failures that have no text of their own: a null list, an empty file name and a
// file that cannot be read. The line break at its end is part of the text.
const QString kInternal = QStringLiteral("The DXF file could not be imported due to an internal error.\n");

TEST(DXFParser, ArgumentResults)
{
    DXFParser parser;
    DXFEntityList list;
    // The old content shows that a failed import replaces the text and does not leave it as it
    // was.
    QString text = QStringLiteral("old");
    // Without a string to write to, the result code is all that the caller gets.
    EXPECT_EQ(parser.import(QStringLiteral("x.dxf"), &list, nullptr), E_DXF_IMPORT_ERROR_NULL_IMPORTSTRPTR);
    EXPECT_EQ(parser.import(QStringLiteral("x.dxf"), nullptr, &text), E_DXF_IMPORT_ERROR_NULL_DXFSHAPEDATALISTPTR);
    EXPECT_EQ(text, kInternal);
    list.append(nullptr); // a stale pointer the import must forget, not touch
    EXPECT_EQ(parser.import(QString(), &list, &text), E_DXF_IMPORT_ERROR_EMPTY_FILE_NAME);
    // The list is emptied even though the import fails on its file name, so a caller never
    // mistakes earlier entries for the result.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(text, kInternal);
    const QString missing = QStringLiteral("/nonexistent/drawing.dxf");
    EXPECT_EQ(parser.import(missing, &list, &text), E_DXF_IMPORT_ERROR_DXF_FILE_NOT_EXIST);
    // Unlike the internal error, this text has no line break at its end.
    EXPECT_EQ(text, QStringLiteral("The DXF file '") + missing + QStringLiteral("' does not exist."));
    EXPECT_EQ(parser.getImportErrorStr(E_DXF_IMPORT_ERROR_FAILED), QStringLiteral("E_DXF_IMPORT_ERROR_FAILED"));
    // The value 11 is still accepted and has an empty text, while 12 is refused with a message, so
    // 11 is the last value in range.
    EXPECT_EQ(parser.getImportErrorStr(E_DXF_IMPORT_ERROR(11)), QString());
    EXPECT_EQ(parser.getImportErrorStr(E_DXF_IMPORT_ERROR(12)),
              QStringLiteral("Invalid error value passed to DXFParser::getReturnValueStr()."));
}

TEST(DXFParser, AllValidInFileOrderMirroredToTheOrigin)
{
    DxfWriter w;
    // With the circle reaching to -5 and the arc to 110 in x, and y running from -5 to 40, the
    // drawing's lower left corner is (-5, -5). The move to the origin therefore adds 5 to each x.
    w.header(4).entities().line(10, 20, 30, 40).circle(0, 0, 5).arc(100, 0, 10, 0, 90).endSection().eof();
    Import in(w);
    ASSERT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE) << qPrintable(in.text);
    EXPECT_EQ(in.text, QString());
    EXPECT_EQ(in.parser.units(), 4);
    ASSERT_EQ(in.list.count(), 3);
    EXPECT_EQ(in.list.at(0)->name(), QStringLiteral("Line1"));
    // A circle is listed as an ellipse and takes its number from that kind, so it is neither a
    // circular arc nor the second entry of a common count.
    EXPECT_EQ(in.list.at(1)->name(), QStringLiteral("Ellipse1"));
    EXPECT_EQ(in.list.at(2)->name(), QStringLiteral("CircularArc1"));
    const DoubleRect box = in.list.getBoundingBox();
    EXPECT_NEAR(box.minX, 0, 1e-9);
    EXPECT_NEAR(box.minY, 0, 1e-9);
    // y down: the line's start (10, 20) lies below its end (30, 40) now. The drawing spans
    // y from -5 to 40, so y = 20 lands at 40 - 20 = 20 and y = 40 at 0.
    const auto& line = static_cast<DXFLine&>(*in.list.at(0));
    // The line's start moves from x = 10 to 10 + 5 = 15.
    EXPECT_NEAR(line._startPoint.x, 15, 1e-9);
    EXPECT_NEAR(line._startPoint.y, 20, 1e-9);
    EXPECT_NEAR(line._endPoint.y, 0, 1e-9);
}

TEST(DXFParser, Units)
{
    struct Case {
        int insunits; // -100: none written
        int expected;
    };
    // The values 25 and -1 and a missing entry all end as 21, but 0 is kept. Zero is thus a value
    // of its own and must not be treated as a sign that no units were given.
    for (const Case c : {Case{4, 4}, Case{25, 21}, Case{-1, 21}, Case{-100, 21}, Case{0, 0}}) {
        DxfWriter w;
        if (c.insunits != -100)
            w.header(c.insunits);
        w.entities().line(0, 0, 1, 1).endSection().eof();
        Import in(w);
        EXPECT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE);
        EXPECT_EQ(in.parser.units(), c.expected) << c.insunits;
    }
}

TEST(DXFParser, Results)
{
    // The body writes just the entities; the loop below puts the section and the end of file
    // around them. The label names the failing case, as all cases share the same expectations.
    struct Case {
        std::function<void(DxfWriter&)> body;
        E_DXF_IMPORT_ERROR result;
        QString text;
        const char* label;
    };
    // An arc whose ends meet at one angle is invalid; a line whose ends meet has no extent,
    // and is passed over with a note.
    const QString badArc = QStringLiteral("Error: The start and end angles must not be equal.\n");
    // One line takes the singular wording; the cases with two use the plural, so both forms are
    // pinned.
    const QString oneLine = QStringLiteral("1 zero-length line was left out.\n");
    // Entities without extent do not change the result by themselves: a line beside them still
    // gives NONE, though the text is not empty. So a caller must not take a non-empty text for a
    // failure. Unsupported and invalid entities do change it, and together they have a code of
    // their own. The text runs in a fixed order: heading, unsupported kinds, left-out entities,
    // then errors. The line from (3, 3) to (3 + 1e-7, 3) shows that a length of 1e-7 already
    // counts as zero.
    const Case cases[] = {
        {[](DxfWriter& w) { w.textItem(QStringLiteral("hello")); }, E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT,
         QStringLiteral("After excluding unsupported entities, there are no entities left to import.\n"
                        "Text is not supported.\n"),
         "text only"},
        {[](DxfWriter&) {}, E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT,
         QStringLiteral("After excluding unsupported entities, there are no entities left to import.\n"), "empty"},
        {[](DxfWriter& w) { w.arc(1, 1, 2, 30, 30); }, E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION,
         QStringLiteral("After removing invalid entities, there are no entities left to import.\n"
                        "The following errors were found.\n") + badArc,
         "only an invalid arc"},
        {[](DxfWriter& w) { w.line(1, 1, 1, 1); }, E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT,
         QStringLiteral("After excluding unsupported entities, there are no entities left to import.\n") + oneLine,
         "only a zero-length line"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).line(2, 2, 2, 2).line(3, 3, 3 + 1e-7, 3); }, E_DXF_IMPORT_ERROR_NONE,
         QStringLiteral("2 zero-length lines were left out.\n"), "a line and two of no length"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).circle(5, 5, 0).arc(6, 6, 0, 0, 90); }, E_DXF_IMPORT_ERROR_NONE,
         QStringLiteral("1 zero-radius arc and 1 zero-radius circle were left out.\n"), "zero radii"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).lwpolyline({{4, 4}}, true).lwpolyline({{5, 5}, {5, 5}}, false); },
         E_DXF_IMPORT_ERROR_NONE, QStringLiteral("2 one-point polylines were left out.\n"), "one-point polylines"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).textItem(QStringLiteral("t")); },
         E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID,
         QStringLiteral("Some of the entities in this file are unsupported, and were not imported.\n"
                        "Text is not supported.\n"),
         "a line and a text"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).line(2, 2, 2, 2).textItem(QStringLiteral("t")); },
         E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID,
         QStringLiteral("Some of the entities in this file are unsupported, and were not imported.\n"
                        "Text is not supported.\n") + oneLine,
         "a text and a zero-length line"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).arc(2, 2, 1, 45, 45).textItem(QStringLiteral("t")); },
         E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_INVALID_ENTITIES_FOUND,
         QStringLiteral("Unsupported and invalid entities were found in this file, and were not imported.\n"
                        "Text is not supported.\nThe following errors were found.\n") + badArc,
         "partial and invalid"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).arc(2, 2, 1, 45, 45).line(2, 2, 2, 2); },
         E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND,
         QStringLiteral("Invalid entities were found in this file, and were not imported.\n") + oneLine +
             QStringLiteral("The following errors were found.\n") + badArc,
         "invalid dropped"},
        {[](DxfWriter& w) { w.line(0, 0, 1, 1).line(0, 0, 1e300, 1); }, E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND,
         QStringLiteral("Invalid entities were found in this file, and were not imported.\n"
                        "The following errors were found.\nError: A coordinate, size or angle of this entity is "
                        "not a finite number or is larger than 1e9.\n"),
         "a line to 1e300"},
        {[](DxfWriter& w) {
             // The pairs are written one by one so that the words nan and inf stand in the file as
             // text.
             w.line(0, 0, 1, 1).pair(0, QStringLiteral("LINE")).pair(10, QStringLiteral("nan")).pair(20, 0.0);
             // With both words read as 0, the line runs from (0, 0) to (0, 1): it has length 1 and
             // is kept without a note.
             w.pair(11, QStringLiteral("inf")).pair(21, 1.0);
         },
         E_DXF_IMPORT_ERROR_NONE, QString(), "nan and inf read as 0 by the tokeniser: a valid line"},
    };
    for (const Case& c : cases) {
        DxfWriter w;
        w.entities();
        c.body(w);
        w.endSection().eof();
        Import in(w);
        // Non-fatal checks, so one failing case does not hide those after it.
        EXPECT_EQ(in.result, c.result) << c.label;
        EXPECT_EQ(in.text, c.text) << c.label;
        // These two results promise that nothing is left, so the caller must find an empty list
        // and not a partly filled one.
        if (c.result == E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT ||
            c.result == E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION) {
            EXPECT_TRUE(in.list.isEmpty()) << c.label;
        }
        // Invalid entities are taken out of the list, not left in it with a mark, so whatever
        // remains must be valid for each result.
        for (DXFEntity* e : in.list)
            EXPECT_TRUE(e->isValid()) << c.label;
    }
}

TEST(DXFParser, UnreadableFileIsResultFive)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.dxf"));
    // A folder with a drawing's name exists, so it gets past the check for a missing file and
    // fails at the reading.
    ASSERT_TRUE(QDir().mkpath(folder));
    auto parser = std::make_unique<DXFParser>();
    DXFEntityList list;
    QString text;
    EXPECT_EQ(parser->import(folder, &list, &text), E_DXF_IMPORT_ERROR_FAILED);
    EXPECT_EQ(text, kInternal);
    EXPECT_TRUE(list.isEmpty());
    // The parser is destroyed here, while the list and the text are still alive, to cover its
    // cleanup after a failed read.
    parser.reset();
}

TEST(DXFParser, BlocksHatchesAndSilentContent)
{
    // Writes a block whose base point is (0, 0) and which holds one line, so each block that
    // counts adds exactly one to the list.
    const auto block = [](DxfWriter& w, const QString& name) {
        w.pair(0, QStringLiteral("BLOCK")).pair(2, name).pair(70, 0).pair(10, 0.0).pair(20, 0.0).pair(30, 0.0);
        w.line(5, 5, 6, 6).pair(0, QStringLiteral("ENDBLK"));
    };
    {
        DxfWriter w;
        w.pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("BLOCKS"));
        // The blocks of the model and paper space are the drawing's own content, so their lines
        // count without an insert: 1 + 1 + 1 = 3 below.
        block(w, QStringLiteral("*Model_Space"));
        block(w, QStringLiteral("*Paper_Space"));
        w.endSection().entities().line(0, 0, 1, 1).endSection().eof();
        Import in(w);
        EXPECT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE) << qPrintable(in.text);
        EXPECT_EQ(in.list.count(), 3); // the lines inside the blocks are listed too
    }
    {
        DxfWriter w;
        w.pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("BLOCKS"));
        block(w, QStringLiteral("*Model_Space"));
        // Nothing inserts this block, so its line must not reach the list.
        block(w, QStringLiteral("Bolt"));
        w.endSection().entities().line(0, 0, 1, 1);
        // A hatch of two boundary loops of one line edge each.
        w.pair(0, QStringLiteral("HATCH")).pair(2, QStringLiteral("SOLID")).pair(70, 1).pair(91, 2);
        // The pairs before the loop announce two boundary loops and the 93 below one edge in each,
        // so the number of passes and of edges written must agree with them.
        for (int loop = 0; loop < 2; ++loop) {
            w.pair(92, 1).pair(93, 1).pair(72, 1);
            w.pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, double(loop));
            w.pair(97, 0);
        }
        w.pair(75, 0).pair(76, 1).pair(98, 0);
        w.endSection().eof();
        Import in(w);
        EXPECT_EQ(in.result, E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID);
        // The hatch has two loops but is named once, so the note goes by entity and not by
        // boundary.
        EXPECT_EQ(in.text.count(QStringLiteral("Hatching (HATCH) is not supported.\n")), 1) << qPrintable(in.text);
        // The fragment matches both "Block" and "block", so the check does not depend on how a
        // message would begin.
        EXPECT_FALSE(in.text.contains(QStringLiteral("lock"))) << qPrintable(in.text);
        // The model space's line and the drawing's: a block that is never inserted places nothing.
        EXPECT_EQ(in.list.count(), 2);
    }
    {
        // Layers, comments and dimensions beside valid entities: nothing said; an insert of
        // a block the file does not define is named.
        DxfWriter w;
        // Group code 999 is a comment in a DXF file and leaves no trace in the result.
        w.pair(999, QStringLiteral("made by the tests"));
        w.pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("TABLES"));
        w.pair(0, QStringLiteral("TABLE")).pair(2, QStringLiteral("LAYER")).pair(70, 1);
        w.pair(0, QStringLiteral("LAYER")).pair(2, QStringLiteral("Cuts")).pair(70, 0).pair(62, 1);
        w.pair(0, QStringLiteral("ENDTAB")).endSection();
        w.entities().line(0, 0, 1, 1);
        // The file has no BLOCKS section at all, so the name cannot be resolved.
        w.pair(0, QStringLiteral("INSERT")).pair(2, QStringLiteral("Bolt")).pair(10, 1.0).pair(20, 1.0);
        w.endSection().eof();
        Import in(w);
        // The missing block alone makes the import partial; the table and the comment add nothing
        // to the text.
        EXPECT_EQ(in.result, E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID) << qPrintable(in.text);
        EXPECT_EQ(in.text, QStringLiteral("Some of the entities in this file are unsupported, and were not imported.\n"
                                          "The block \"Bolt\" is inserted but not defined in the file, and was left "
                                          "out.\n"));
    }
}

// The segments of the polyline at position i, head to tail.
QList<DXFEntity*> segments(const DXFEntityList& list, int i)
{
    EXPECT_EQ(list.at(i)->entityType(), E_DXF_ENTITY_TYPE_POLYLINE);
    QList<DXFEntity*> out;
    // The copied pointers still belong to the polyline; the copy merely gives the tests an index
    // and a size.
    for (DXFEntity* e : static_cast<DXFPolyline*>(list.at(i))->_entityList)
        out.append(e);
    return out;
}

// Checks that each segment ends where the next one begins. Direction matters: a segment stored
// backwards fails even if it touches its neighbour. A closed path must also return from its last
// end to its first start, so closed needs at least one segment.
void expectHeadToTail(const QList<DXFEntity*>& s, bool closed)
{
    // The bound i + 1 keeps the partner in range; an empty list or a single segment has no joint
    // to compare.
    for (int i = 0; i + 1 < s.size(); ++i) {
        const DoublePoint a = s[i]->getEndPoints().second, b = s[i + 1]->getEndPoints().first;
        EXPECT_NEAR(a.x, b.x, 1e-9) << i;
        EXPECT_NEAR(a.y, b.y, 1e-9) << i;
    }
    if (closed) {
        const DoublePoint a = s.last()->getEndPoints().second, b = s.first()->getEndPoints().first;
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
}

TEST(DXFParser, ClosedSquareAndRepeatedVertices)
{
    DxfWriter w;
    w.entities();
    // Four vertices and the closed flag give four sides, the last from (0, 10) back to (0, 0).
    w.lwpolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    w.lwpolyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true);                 // last repeats the first
    w.lwpolyline({{0, 0}, {5, 0, 1}, {5, 0, -0.5}, {5, 5}}, false);          // a repeated vertex
    w.lwpolyline({{3, 3}}, false);                                           // one vertex: not listed
    w.lwpolyline({{3, 3}, {3, 3}}, false);                                   // all at one point
    w.endSection().eof();
    Import in(w);
    ASSERT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE) << qPrintable(in.text);
    // Three of the five polylines remain. The last two come down to a single point and are left
    // out, which adds a note to the text but keeps the result at NONE.
    ASSERT_EQ(in.list.count(), 3);
    const QList<DXFEntity*> square = segments(in.list, 0);
    ASSERT_EQ(square.size(), 4);
    for (DXFEntity* e : square)
        EXPECT_EQ(e->entityType(), E_DXF_ENTITY_TYPE_LINE);
    expectHeadToTail(square, true);
    // The last vertex already lies on the first, so the closing side would have no length and is
    // dropped: three sides, not four.
    EXPECT_EQ(segments(in.list, 1).size(), 3);
    const QList<DXFEntity*> merged = segments(in.list, 2);
    // The spans are (0, 0) to (5, 0), (5, 0) to itself and (5, 0) to (5, 5). The middle one
    // vanishes along with its bulge of 1, which leaves two.
    ASSERT_EQ(merged.size(), 2);
    // The later vertex's bulge (-0.5) made the arc from (5, 0) to (5, 5).
    ASSERT_EQ(merged[1]->entityType(), E_DXF_ENTITY_TYPE_CIRCULAR_ARC);
    expectHeadToTail(merged, false);
}

TEST(DXFParser, OlderPolylineKeepsItsTenVertices)
{
    QList<DxfWriter::Vertex> ten;
    // Neighbouring points alternate between y = 0 and y = 1, so none coincide and none are merged.
    for (int i = 0; i < 10; ++i)
        ten.append({double(i), double(i % 2)});
    DxfWriter w;
    // The four-vertex polyline comes first, so vertices carried over from it would change the
    // count of the second.
    w.entities().lwpolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false).polyline(ten, false).endSection().eof();
    Import in(w);
    ASSERT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE) << qPrintable(in.text);
    ASSERT_EQ(in.list.count(), 2);
    EXPECT_EQ(segments(in.list, 0).size(), 3);
    // Ten vertices of an open polyline make nine segments, one less than the points.
    EXPECT_EQ(segments(in.list, 1).size(), 9);
}

TEST(DXFParser, ShortLightWeightPolylineKeepsItsClosingSegment)
{
    DxfWriter w;
    // Its count says five, it holds four.
    w.entities().lwpolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 5).endSection().eof();
    Import in(w);
    ASSERT_EQ(in.list.count(), 1);
    const QList<DXFEntity*> s = segments(in.list, 0);
    // Despite the wrong count, the path must close from (0, 10) to (0, 0).
    expectHeadToTail(s, true);
    // Only a minimum is asked for: the four sides must be there, while how the fifth, absent
    // vertex is handled is left open.
    EXPECT_GE(s.size(), 4);
}

TEST(DXFParser, BulgeArcsRunHeadToTailAfterTheMirroring)
{
    DxfWriter w;
    // A bulge is the tangent of a quarter of the arc's angle: 1 gives a half circle, tan(pi / 8) a
    // quarter circle, and -1 a half circle bending the other way. All chords are 2 long.
    w.entities().lwpolyline({{0, 0, 1}, {2, 0, std::tan(M_PI / 8)}, {4, 0, -1}, {6, 0}}, false).endSection().eof();
    Import in(w);
    ASSERT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE) << qPrintable(in.text);
    const QList<DXFEntity*> s = segments(in.list, 0);
    ASSERT_EQ(s.size(), 3);
    // Mirroring in y reverses the sense in which an arc turns, so its ends must be matched to the
    // new sense or the joints would come out swapped.
    expectHeadToTail(s, false);
    // A half circle over a chord of 2 has radius 1.
    EXPECT_NEAR(static_cast<DXFCircularArc*>(s[0])->_radius, 1, 1e-9);
    // For a quarter circle the radius is half the chord divided by sin(45 degrees): 1 / 0.7071 =
    // 1.4142, the square root of 2.
    EXPECT_NEAR(static_cast<DXFCircularArc*>(s[1])->_radius, std::sqrt(2.0), 1e-9);
    // Traversal starts at the first vertex: x 0 after the move to the origin.
    EXPECT_NEAR(s[0]->getEndPoints().first.x, 0, 1e-9);
    // The last vertex keeps its x of 6, because the arcs stay within x 0 to 6 and the move to the
    // origin shifts nothing sideways.
    EXPECT_NEAR(s[2]->getEndPoints().second.x, 6, 1e-9);
}

TEST(DXFParser, EllipticArcBecomesBezierPieces)
{
    DxfWriter w;
    // A quarter-and-a-bit of the ellipse of semi-axes 4 and 2 about (10, 10).
    w.entities().ellipse(10, 10, 4, 0, 0.5, 0, 2.0).ellipse(0, 0, 4, 0, 0.5, 0, 2 * M_PI).endSection().eof();
    Import in(w);
    ASSERT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE) << qPrintable(in.text);
    ASSERT_EQ(in.list.count(), 2);
    const QList<DXFEntity*> s = segments(in.list, 0);
    ASSERT_EQ(s.size(), 2); // 2 radians: two pieces of at most a quarter turn
    expectHeadToTail(s, false);
    EXPECT_EQ(in.list.at(1)->entityType(), E_DXF_ENTITY_TYPE_ELLIPSE); // the whole one stays
    // The drawing spans y from -2 to 10 + 2 sin(2) at most; mirrored, the file's y = v lands at
    // top - v. The arc's ends: parameter 0 at (14, 10), parameter 2 at (10 + 4 cos 2, 10 + 2 sin 2).
    const DoubleRect box = in.list.getBoundingBox();
    const double top = box.maxY; // the file's lowest y (-2) maps to the largest
    const DoublePoint first = s.first()->getEndPoints().first, last = s.last()->getEndPoints().second;
    // Differences are compared, so the move to the origin cancels out: 14 - (10 + 4 cos 2) = 4 - 4
    // cos 2, about 5.66.
    EXPECT_NEAR(first.x - last.x, 4 - 4 * std::cos(2.0), 1e-9);
    // The arc's end lies 2 sin 2, about 1.82, above its start in the file; with y down the start
    // has the larger y, hence first minus last.
    EXPECT_NEAR(first.y - last.y, 2 * std::sin(2.0), 1e-9);
    EXPECT_NEAR(top - first.y, 10 - (-2), 1e-9);
    for (DXFEntity* e : s) {
        const auto* b = static_cast<DXFBezierSpline*>(e);
        // Eleven samples from 0 to 1 include both ends of the piece, so a curve that is right only
        // at its ends fails.
        for (int i = 0; i <= 10; ++i) {
            const DoublePoint q = SplineUtil::eval(b->_cpts, i / 10.0);
            // Back in the file's frame relative to the centre: x - 10 and (top - y) - 12.
            const double x = q.x - (first.x - 4), y = (top - q.y) - 2 - 10;
            // The ellipse's own equation with semi-axes 4 and 2. The tolerance is wider than
            // elsewhere because a Bezier piece can only approximate an elliptic arc, while its
            // ends must be exact.
            EXPECT_NEAR(x * x / 16 + y * y / 4, 1.0, 1e-3);
        }
    }
}

TEST(DXFParser, MirroredArcAndPolyline)
{
    DxfWriter w;
    // Seen from below: the arc about (5, 0) from 0 to 90 degrees is the world's arc about
    // (-5, 0) from 90 to 180 degrees.
    w.entities().arc(5, 0, 1, 0, 90, true).arc(-5, 0, 1, 90, 180).endSection().eof();
    Import a(w);
    ASSERT_EQ(a.result, E_DXF_IMPORT_ERROR_NONE);
    // Both arcs stand in one file and are moved to the origin together, so their positions can be
    // compared directly.
    const auto& m = static_cast<DXFCircularArc&>(*a.list.at(0));
    const auto& p = static_cast<DXFCircularArc&>(*a.list.at(1));
    EXPECT_NEAR(m._centerPoint.x, p._centerPoint.x, 1e-9);
    EXPECT_NEAR(m._centerPoint.y, p._centerPoint.y, 1e-9);
    // Start and end are compared separately: a mirrored arc with its angles swapped would have the
    // same centre but cover the other part of the circle.
    EXPECT_NEAR(m._angles.start(), p._angles.start(), 1e-9);
    EXPECT_NEAR(m._angles.end(), p._angles.end(), 1e-9);

    DxfWriter v;
    // The mirrored polyline runs from (1, 0) to (3, 0) with bulge 1. Seen from the other side its
    // x values and the sign of the bulge turn over, which gives exactly the second polyline,
    // written plainly with bulge -1.
    v.entities().lwpolyline({{1, 0, 1}, {3, 0}}, false, -1, true).lwpolyline({{-1, 0, -1}, {-3, 0}}, false);
    v.endSection().eof();
    Import b(v);
    ASSERT_EQ(b.result, E_DXF_IMPORT_ERROR_NONE);
    // Two vertices and no closing make one segment, so index 0 is the whole polyline.
    auto* arcA = static_cast<DXFCircularArc*>(segments(b.list, 0)[0]);
    auto* arcB = static_cast<DXFCircularArc*>(segments(b.list, 1)[0]);
    EXPECT_NEAR(arcA->_centerPoint.x, arcB->_centerPoint.x, 1e-9);
    EXPECT_NEAR(arcA->_angles.start(), arcB->_angles.start(), 1e-9);
    // The same centre and start angle would not show a reversed traversal; the first vertex must
    // match too.
    EXPECT_NEAR(arcA->getEndPoints().first.x, arcB->getEndPoints().first.x, 1e-9);
}

TEST(DXFParser, SplinesReadWithTheirWeights)
{
    // The cosine of 45 degrees: as the middle weight of a quadratic spline it makes the curve from
    // (1, 0) to (0, 1) an exact quarter circle.
    const double w8 = std::sqrt(0.5);
    DxfWriter w;
    // A spline needs as many knots as control points plus degree plus one: here 3 + 2 + 1 = 6, and
    // 4 + 3 + 1 = 8 for the cubic one that follows.
    w.entities().spline(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1}, {0, 1}}, {1, w8, 1});
    w.spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    w.spline(3, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}); // two knots short
    w.endSection().eof();
    Import in(w);
    // The third spline has 6 knots where 8 are needed, so it is reported as invalid, and the two
    // others are still imported.
    EXPECT_EQ(in.result, E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND) << qPrintable(in.text);
    ASSERT_EQ(in.list.count(), 2);
    const auto& rational = static_cast<DXFSpline&>(*in.list.at(0));
    ASSERT_EQ(rational._controlPointList.size(), 3);
    // The weight must arrive with its control point; at a weight of 1 the curve would be a
    // parabola, not a circle.
    EXPECT_NEAR(rational._controlPointList[1].w, w8, 1e-12);
    EXPECT_EQ(in.list.at(1)->name(), QStringLiteral("Spline2"));
}

TEST(DXFParser, DrawingOfEveryKindReadsIntoValidEntities)
{
    DxfWriter w;
    w.header(1).entities().line(0, 0, 10, 0).arc(5, 5, 2, 0, 180).circle(3, 3, 1);
    // The closed polyline mixes straight sides with one arc, from (4, 0) to (4, 4), so both kinds
    // of segment have to be valid.
    w.lwpolyline({{0, 0}, {4, 0, 0.5}, {4, 4}}, true).spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    w.endSection().eof();
    Import in(w);
    ASSERT_EQ(in.result, E_DXF_IMPORT_ERROR_NONE) << qPrintable(in.text);
    EXPECT_EQ(in.parser.units(), 1);
    // One entry per entity written: the polyline counts once, whatever number of segments it
    // holds.
    ASSERT_EQ(in.list.count(), 5);
    for (DXFEntity* e : in.list)
        EXPECT_TRUE(e->isValid());
    // The three calls are the polyline's vertices; its closing side brings no vertex of its own,
    // and the spline's control points are not counted here. The creator is still there to be asked
    // after the import.
    EXPECT_EQ(in.parser.creator()->implementedCallbacks().value(QStringLiteral("addVertex")), 3);
}

} // namespace

namespace {

// The caller opens and closes the BLOCKS section around this. The base point is (0, 0), so an
// insert at (x, y) shifts the content by exactly that much.
void blockOf(DxfWriter& w, const QString& name, const std::function<void(DxfWriter&)>& body)
{
    w.pair(0, QStringLiteral("BLOCK")).pair(2, name).pair(70, 0).pair(10, 0.0).pair(20, 0.0).pair(30, 0.0);
    body(w);
    w.pair(0, QStringLiteral("ENDBLK"));
}

// Writes a name and a position but no scale or rotation, so a copy is merely shifted. It serves in
// the entities and also inside a block's body, which is how the tests nest blocks.
void insertOf(DxfWriter& w, const QString& name, double x, double y)
{
    w.pair(0, QStringLiteral("INSERT")).pair(2, name).pair(10, x).pair(20, y);
}

} // namespace

TEST(DXFParser, SpaceNamesAreNoBlocks)
{
    // A space name needs the leading * or $, may be in upper or lower case and may end in digits.
    // A letter after it, a missing prefix or half the name makes it an ordinary block name, whose
    // content then needs an insert to be drawn.
    const struct {
        const char* name;
        bool space;
    } cases[] = {{"*Model_Space", true}, {"$MODEL_SPACE", true}, {"$Paper_Space", true}, {"*Paper_Space0", true},
                 {"*paper_space12", true}, {"Model_Space", false}, {"*Paper_SpaceX", false}, {"*U1", false},
                 {"$MODEL", false}};
    for (const auto& c : cases)
        EXPECT_EQ(DxfCreator::isSpaceName(QString::fromLatin1(c.name)), c.space) << c.name;
}

TEST(DXFParser, InsertsOfBlocksDefinedLaterAndOfThemselves)
{
    DxfWriter w;
    // The drawing's inserts come before the blocks they name.
    w.entities();
    // At this point in the file the block is still unknown, so the insert cannot be resolved until
    // the blocks have been read. The copy must nevertheless take the insert's place, ahead of the
    // line that follows.
    insertOf(w, QStringLiteral("late"), 10, 0);
    w.line(0, 0, 1, 0);
    insertOf(w, QStringLiteral("Loop"), 0, 10);
    w.endSection();
    w.pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("BLOCKS"));
    blockOf(w, QStringLiteral("LATE"), [](DxfWriter& b) { b.line(0, 0, 0, 5); });
    // Following the inner insert would never end. The outer copy is kept and the block is reported
    // once.
    blockOf(w, QStringLiteral("Loop"), [](DxfWriter& b) {
        b.line(0, 0, 2, 0);
        insertOf(b, QStringLiteral("Loop"), 1, 1);
    });
    w.endSection().eof();
    Import in(w);
    EXPECT_EQ(in.result, E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID);
    EXPECT_EQ(in.text, QStringLiteral("Some of the entities in this file are unsupported, and were not imported.\n"
                                      "The block \"Loop\" inserts itself, and its inner copies were left out.\n"));
    // In the file's order: the late block's line (names ignore case), the drawing's line, the loop's one copy.
    ASSERT_EQ(in.list.count(), 3);
    // The unchecked cast holds because both blocks and the drawing contain nothing but lines here.
    const auto ends = [&](int i) { return static_cast<DXFLine*>(in.list.at(i))->getEndPoints(); };
    // Mirrored in y and moved to the origin: the drawing spans x 0..10, y 0..10.
    EXPECT_NEAR(ends(0).first.x, 10, 1e-9);
    // Only the length is checked, as mirroring swaps which end of this upright line has the larger
    // y.
    EXPECT_NEAR(std::fabs(ends(0).second.y - ends(0).first.y), 5, 1e-9);
    // This difference keeps its sign, since mirroring in y leaves the direction along x alone.
    EXPECT_NEAR(ends(2).second.x - ends(2).first.x, 2, 1e-9);
    // The loop was inserted at y = 10, the top of the drawing, which lands at 10 - 10 = 0.
    EXPECT_NEAR(ends(2).first.y, 0, 1e-9);
}

// What a block holds that the reader passes over or does not read counts where the drawing
// places it: once per copy through nested inserts, never for a definition nothing inserts.
TEST(DXFParser, BlockContentCountsWhereItIsDrawn)
{
    DxfWriter w;
    w.pair(0, QStringLiteral("SECTION")).pair(2, QStringLiteral("BLOCKS"));
    // Each copy of this block adds one drawable line, one zero-length line and one unsupported
    // solid.
    blockOf(w, QStringLiteral("TIP"), [](DxfWriter& b) {
        b.line(0, 0, 2, 0).line(1, 1, 1, 1);
        b.pair(0, QStringLiteral("SOLID")).pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, 1.0);
        b.pair(12, 1.0).pair(22, -1.0).pair(13, 1.0).pair(23, -1.0);
    });
    // Places the tip twice, so one insert of this block counts the tip's content two times.
    blockOf(w, QStringLiteral("PAIR"), [](DxfWriter& b) {
        insertOf(b, QStringLiteral("TIP"), 0, 0);
        insertOf(b, QStringLiteral("TIP"), 0, 5);
    });
    // Holds a text, a point, a zero-radius circle and a zero-length line. As nothing inserts it,
    // none of these may appear in the message.
    blockOf(w, QStringLiteral("_UNUSED"), [](DxfWriter& b) {
        b.textItem(QStringLiteral("x")).circle(0, 0, 0).line(3, 3, 3, 3);
        b.pair(0, QStringLiteral("POINT")).pair(10, 0.0).pair(20, 0.0);
    });
    w.endSection().entities().line(0, 0, 10, 0);
    insertOf(w, QStringLiteral("PAIR"), 20, 20);
    w.endSection().eof();
    Import in(w);
    EXPECT_EQ(in.result, E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID) << qPrintable(in.text);
    // The zero-length lines come to 2, one per copy of the tip; the one in the unused block would
    // have made it 3. The solid is drawn twice too, but an unsupported kind is named once.
    EXPECT_EQ(in.text, QStringLiteral("Some of the entities in this file are unsupported, and were not imported.\n"
                                      "Solid is not supported.\n2 zero-length lines were left out.\n"));
    // The drawing's line and one line of each of the two copies of the tip.
    EXPECT_EQ(in.list.count(), 3);
    // Checked with a hard assert because the lines below go through this pointer.
    ASSERT_NE(in.parser.creator(), nullptr);
    EXPECT_EQ(in.parser.creator()->withoutExtent(DxfCreator::ZeroLengthLine), 2);
    // The file's one zero-radius circle stands in the block that is never inserted, so it does not
    // count.
    EXPECT_EQ(in.parser.creator()->withoutExtent(DxfCreator::ZeroRadiusCircle), 0);
    // The diagnostics still count every callback, drawn or not.
    EXPECT_EQ(in.parser.creator()->unimplementedCallbacks().value(QStringLiteral("addText")), 1);
}
