// Both SVG readers on small drawings written for the purpose and on icons of a
// desktop icon theme, checked against the boxes librsvg and rsvg-convert
// measured (FACTS.txt): transforms of every kind, definitions that draw
// nothing, symbols through uses, nested viewports, copies in place, clip
// paths and masks.
#include "SvgFixtureSupport.h"

namespace svgtest {

namespace {

struct FixtureCase {
    const char* label;
    const char* file;
    int carvings;
    // The words each line of the read's notes must hold, in order; empty
    // when the read has nothing to tell.
    QStringList notes;
    // Elements whose own box a carving must have (moved or scaled only:
    // librsvg's own boxes are wrong under a rotation or a skew).
    QList<const char*> ids;
    // Whether the carvings together must fill the painted box.
    bool ink = true;
    // Where nothing but a region bounds what shows (a mask of text): that
    // region as the file states it, which the carvings fill and within which
    // lies all rsvg-convert paints.
    QRectF region = QRectF();
};

const QString MaskPictureNote = QStringLiteral("a mask made of a picture bounds what it masks");
const QString MaskRegionNote =
    QStringLiteral("a mask that could not be read (cut by text) bounds what it masks by its region");

void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.label;
}

// The box of all the carvings of the import, in the drawing's units.
QRectF drawnTotal(const SvgImporter& importer, const QList<Carving*>& carvings)
{
    QRectF all;
    for (Carving* c : carvings)
        all = all.isNull() ? drawnBox(c) : all.united(drawnBox(c));
    return toDrawing(importer, all);
}

::testing::AssertionResult hasCarvingBox(const SvgImporter& importer, const QList<Carving*>& carvings,
                                         const QRectF& want)
{
    for (Carving* c : carvings)
        if (sameBox(toDrawing(importer, drawnBox(c)), want, 0.05))
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no carving has the box (" << want.left() << ", " << want.top() << ", "
                                         << want.width() << " x " << want.height() << ")";
}

void checkNotes(const QString& error, const QStringList& notes)
{
    const QStringList lines = error.isEmpty() ? QStringList() : error.split(u'\n');
    ASSERT_EQ(lines.size(), notes.size()) << qPrintable(error);
    for (int i = 0; i < notes.size(); ++i)
        EXPECT_TRUE(lines[i].contains(notes[i])) << qPrintable(lines[i]) << " lacks " << qPrintable(notes[i]);
}

} // namespace

class SvgXmlFixture : public SvgBoard, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(SvgXmlFixture, ImportsAsDrawn)
{
    const FixtureCase& f = GetParam();
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    QString error;
    ASSERT_TRUE(importer->import(fixture(f.file), error)) << qPrintable(error);
    checkNotes(error, f.notes);
    const QList<Carving*> made = carvings();
    EXPECT_EQ(made.size(), f.carvings);
    for (const char* id : f.ids)
        EXPECT_TRUE(hasCarvingBox(*importer, made, fact(f.file, id))) << id;
    if (f.ink) {
        EXPECT_TRUE(sameBox(drawnTotal(*importer, made), fact(f.file, "ink"), 0.1));
    }
    if (!f.region.isNull()) {
        EXPECT_TRUE(sameBox(drawnTotal(*importer, made), f.region, 0.05));
        EXPECT_TRUE(f.region.contains(fact(f.file, "ink")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SvgXmlFixture,
    ::testing::Values(
        FixtureCase{"transforms", "transforms.svg", 8, {}, {"plain", "moved", "stretched"}},
        FixtureCase{"rotate", "rotate.svg", 1, {}, {}},
        FixtureCase{"matrix", "matrix.svg", 1, {}, {}},
        FixtureCase{"skew", "skew.svg", 2, {}, {}},
        FixtureCase{"transformList", "list.svg", 2, {}, {}},
        // A gradient in the definitions, a symbol through a turned use.
        FixtureCase{"journey", "journey.svg", 5, {}, {"stretched", "turned"}},
        // The ellipse's box is its own to a fiftieth of a unit in 100 x 40.
        FixtureCase{"ellipse", "ellipse.svg", 1, {}, {"oval"}},
        // The gradients, clip path, mask, marker, filter, pattern and the
        // unused path in the definitions draw nothing; the text and the
        // picture are named.
        FixtureCase{"definitions",
                    "definitions.svg",
                    2,
                    {QStringLiteral("text is not imported; convert it to paths"),
                     QStringLiteral("Not imported, as this reader does not draw them: image"),
                     QStringLiteral("masks are applied as the outlines of their shapes")},
                    {"box", "disc"},
                    false},
        FixtureCase{"symbols", "symbols.svg", 3, {}, {"big", "small"}},
        FixtureCase{"nested", "nested.svg", 3, {}, {"ring", "fitted", "squashed"}},
        FixtureCase{"invisibleFrame", "frame.svg", 2, {}, {"frame", "leaf"}, false},
        // Clip paths cut what they are applied to: half a disc, a shape
        // hidden whole, a clip measured against its shape's box, a moved
        // group through a round window, a shape through a mask.
        FixtureCase{"clipShape", "clip-shape.svg", 2, {}, {}},
        FixtureCase{"clipGroup",
                    "clip-group.svg",
                    2,
                    {QStringLiteral("masks are applied as the outlines of their shapes")},
                    {}},
        // A mask whose picture lets the whole plate through: the plate
        // comes in whole, and the note says the picture bounded it.
        FixtureCase{"clipPicture", "clip-picture.svg", 1, {MaskPictureNote}, {"plate"}},
        // Masks as cairo writes them (pictures under a colour-matrix
        // filter): a desktop icon's shapes under masks whose pictures are
        // clear where the shapes lie come in as the 16 x 16 icon it paints;
        // a square masked within a region shows only there. (Each path
        // cairo writes ends in a lone move, which draws nothing.)
        FixtureCase{"maskedIcon", "adwaita-appearance-masked.svg", 4, {MaskPictureNote}, {}},
        FixtureCase{"maskPictureRegion", "mask-picture.svg", 2, {MaskPictureNote}, {}},
        // A mask of letters: the panel is kept within the mask's region.
        FixtureCase{"maskTextRegion", "mask-text.svg", 1, {MaskRegionNote}, {}, false, QRectF(10, 5, 50, 30)},
        // A plotting library's stroked wave, an open path cut by the plot's
        // clip rectangle: its four runs inside the plot (counted from its path
        // data) fill the box rsvg-convert paints, not the wave's own.
        FixtureCase{"plotClipsOpenPath", "matplotlib-clipped.svg", 4, {}, {}},
        // A bitmap tracer's trace of a dithered picture: each of its 115
        // sub-paths (as make-potrace.sh counts them) is a carving, and together
        // they fill the box rsvg-convert paints.
        FixtureCase{"tracedPhoto", "potrace-photo.svg", 115, {}, {}},
        FixtureCase{"straightArc", "straight-arc.svg", 2, {}, {"flat", "base"}, false},
        // Two copies in place go (a path drawn again, a use of a path where
        // it stands); translated copies and near neighbours stay.
        FixtureCase{"copies",
                    "copies.svg",
                    5,
                    {QStringLiteral("2 shapes that repeated others exactly in the same place were removed")},
                    {"first", "second", "third", "near", "close"}}),
    [](const auto& info) { return std::string(info.param.label); });

// The fill-resolving reader, whose shapes come from Qt's SVG renderer: the same
// drawings, and what only it had wrong (nested viewports, symbols, geometry
// that is never painted counted in the fit, an invisible frame, short
// subpaths).
class SvgNanoFixture : public SvgBoard, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(SvgNanoFixture, ImportsAsDrawn)
{
    const FixtureCase& f = GetParam();
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    QString error;
    ASSERT_TRUE(importer->importNano(fixture(f.file), error)) << qPrintable(error);
    checkNotes(error, f.notes);
    const QList<Carving*> made = carvings();
    EXPECT_EQ(made.size(), f.carvings);
    for (const char* id : f.ids)
        EXPECT_TRUE(hasCarvingBox(*importer, made, fact(f.file, id))) << id;
    if (f.ink) {
        EXPECT_TRUE(sameBox(drawnTotal(*importer, made), fact(f.file, "ink"), 0.1));
    }
    if (!f.region.isNull()) {
        EXPECT_TRUE(sameBox(drawnTotal(*importer, made), f.region, 0.05));
        EXPECT_TRUE(f.region.contains(fact(f.file, "ink")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SvgNanoFixture,
    ::testing::Values(
        FixtureCase{"rotate", "rotate.svg", 1, {}, {}},
        FixtureCase{"skew", "skew.svg", 2, {}, {}},
        FixtureCase{"journey", "journey.svg", 5, {}, {"stretched", "turned"}},
        FixtureCase{"ellipse", "ellipse.svg", 1, {}, {"oval"}},
        FixtureCase{"definitions",
                    "definitions.svg",
                    2,
                    {QStringLiteral("text is not imported; convert it to paths"),
                     QStringLiteral("Not imported, as this reader does not draw them: image"),
                     QStringLiteral("masks are applied as the outlines of their shapes")},
                    {"box", "disc"},
                    false},
        FixtureCase{"symbols", "symbols.svg", 3, {}, {"big", "small"}},
        FixtureCase{"nested", "nested.svg", 3, {}, {"ring", "fitted", "squashed"}},
        // The frame draws nothing, so it neither becomes a carving nor
        // counts in the fit; the clip path's own square is never drawn.
        FixtureCase{"invisibleFrame", "frame.svg", 1, {}, {"leaf"}, false},
        FixtureCase{"clipShape", "clip-shape.svg", 2, {}, {}},
        FixtureCase{"clipGroup",
                    "clip-group.svg",
                    2,
                    {QStringLiteral("masks are applied as the outlines of their shapes")},
                    {}},
        FixtureCase{"clipPicture", "clip-picture.svg", 1, {MaskPictureNote}, {"plate"}},
        FixtureCase{"maskedIcon", "adwaita-appearance-masked.svg", 4, {MaskPictureNote}, {}},
        FixtureCase{"maskPictureRegion", "mask-picture.svg", 2, {MaskPictureNote}, {}},
        FixtureCase{"maskTextRegion", "mask-text.svg", 1, {MaskRegionNote}, {}, false, QRectF(10, 5, 50, 30)},
        // A straight arc (one radius 0) is a subpath of one segment.
        FixtureCase{"straightArc", "straight-arc.svg", 2, {}, {"flat", "base"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Icons of a desktop theme, drawn by an SVG editor with gradients, filters,
// its own settings and metadata, and scaled groups: all of it imports, and
// what is drawn fills the box librsvg measures.
class SvgIconFixture : public SvgBoard, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(SvgIconFixture, ImportsWholeInItsBox)
{
    const auto [file, fillResolving] = GetParam();
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    QString error;
    const QString path = fixture(file);
    ASSERT_TRUE(fillResolving ? importer->importNano(path, error) : importer->import(path, error))
        << qPrintable(error);
    const QList<Carving*> made = carvings();
    // Each icon paints five elements or more; the fill-resolving clean-up may
    // take an outline that lies under another.
    EXPECT_GE(made.size(), 4);
    EXPECT_TRUE(sameBox(drawnTotal(*importer, made), fact(file, "*"), 0.05));
}

INSTANTIATE_TEST_SUITE_P(Icons, SvgIconFixture,
                         // The hard disk's root has no view box: its user
                         // units are the pixels of its width and height.
                         ::testing::Combine(::testing::Values("tango-face-smile.svg", "tango-dialog-error.svg",
                                                              "tango-drive-harddisk.svg"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             std::string s = std::get<0>(info.param);
                             std::replace_if(s.begin(), s.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return s + (std::get<1>(info.param) ? "_fillResolving" : "_xml");
                         });

} // namespace svgtest
