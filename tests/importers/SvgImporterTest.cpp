// The SVG importer's element walk: fitting to the face and the drop point,
// definitions and their replays, skipped and unknown elements, and what a
// failed import leaves behind (nothing).
#include "SvgFixtureSupport.h"

#include "importers/SvgImportProgress.h"

#include <algorithm>
#include <vector>

namespace svgtest {

TEST_F(SvgBoard, FitsTheDrawingToTheFace)
{
    ASSERT_TRUE(importText(svg("<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>")));
    EXPECT_DOUBLE_EQ(importer->scale, 13.824);
    EXPECT_DOUBLE_EQ(importer->offset.x, 76.8);
    EXPECT_DOUBLE_EQ(importer->offset.y, 51.2);
    ASSERT_EQ(carvings().size(), 1);
    EXPECT_EQ(importer->group->name, QStringLiteral("svg_group"));
    // The group sits at the top level of the face; the carving inside it.
    EXPECT_EQ(board->rootList(0), QList<CarvingNode*>{importer->group});
    const QList<Vertex*> corners = outline(carvings()[0]);
    ASSERT_EQ(corners.size(), 4);
    EXPECT_NEAR(corners[0]->x(), 76.8, 1e-9);
    EXPECT_NEAR(corners[0]->y(), 51.2, 1e-9);
    EXPECT_NEAR(corners[2]->x(), 76.8 + 1382.4, 1e-9);
    EXPECT_NEAR(corners[2]->y(), 51.2 + 691.2, 1e-9);
}

TEST_F(SvgBoard, DropPointCentresTheDrawingAndStaysOnTheFace)
{
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    importer->dropAtPoint = true;
    importer->dropPoint = TykMath::Point2d(1500, 500);
    QString error;
    ASSERT_TRUE(importer->import(write(svg("<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>")), error));
    EXPECT_NEAR(importer->offset.x, 153.6, 1e-9);
    EXPECT_NEAR(importer->offset.y, 154.4, 1e-9);
}

TEST_F(SvgBoard, ValuesWithUnitsReadAsZero)
{
    // The second rect's width of 10mm reads 0: the drawing ends at its x.
    ASSERT_TRUE(importText(svg("<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>"
                               "<rect x=\"120\" y=\"10\" width=\"10mm\" height=\"30\"/>")));
    EXPECT_DOUBLE_EQ(importer->bounds.x2, 120);
    EXPECT_DOUBLE_EQ(importer->scale, std::min(0.9 * 1536 / 120, 0.9 * 1024 / 50));
}

TEST_F(SvgBoard, NotANumberAttributesReadAsZero)
{
    // "nan" and "inf" read as numbers by QString; here they are 0, so the
    // circle sits at the origin with the other's radius.
    ASSERT_TRUE(importText(svg("<circle cx=\"nan\" cy=\"inf\" r=\"10\"/><circle cx=\"100\" cy=\"0\" r=\"10\"/>")));
    EXPECT_DOUBLE_EQ(importer->bounds.x1, -10);
    EXPECT_DOUBLE_EQ(importer->bounds.y1, -10);
    EXPECT_DOUBLE_EQ(importer->bounds.x2, 110);
    EXPECT_EQ(carvings().size(), 2);
}

TEST_F(SvgBoard, DefinitionsAreDrawnOnlyThroughTheirUsesAndRepeatsInPlaceGo)
{
    // The definition itself draws nothing; its two uses land in one place,
    // so one of them goes, and the user is told.
    QString error;
    ASSERT_TRUE(importText(svg("<defs><g id=\"a\"><circle cx=\"10\" cy=\"10\" r=\"5\"/></g></defs>"
                               "<use href=\"#a\"/><use xlink:href=\"#a\"/>"
                               "<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\"/>"),
                           &error))
        << qPrintable(error);
    int circles = 0;
    for (Carving* c : carvings())
        circles += c->name == QStringLiteral("circle");
    EXPECT_EQ(circles, 1);
    EXPECT_EQ(carvings().size(), 2);
    EXPECT_EQ(importer->removed, 1);
    EXPECT_EQ(error, QStringLiteral("1 shape that repeated another exactly in the same place was removed"));
}

TEST_F(SvgBoard, SkipsDescriptiveElementsAndReadsThroughPrologue)
{
    const QByteArray text = "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<?pi data?>\n"
                            "<svg xmlns:sodipodi=\"x\"><title><b>unknown</b></title>"
                            "<metadata><rdf>any</rdf></metadata><sodipodi:namedview><x/></sodipodi:namedview>"
                            "<switch><foreignObject><p/></foreignObject><line x1=\"0\" y1=\"0\" x2=\"20\" y2=\"20\"/>"
                            "</switch><text>words<tspan/></text></svg>";
    QString error;
    ASSERT_TRUE(importText(text, &error)) << qPrintable(error);
    EXPECT_EQ(carvings().size(), 1);
}

TEST_F(SvgBoard, ElementsLeftOutAreNamedOnceWithTheirCountAndTheRestImports)
{
    QString error;
    ASSERT_TRUE(importText(svg("<g><circle r=\"3\"/><image/><image/></g><video/>"
                               "<g style=\"display:none\"><rect width=\"50\" height=\"50\"/></g>"
                               "<use href=\"#nowhere\"/><rect width=\"9\" height=\"9\" transform=\"turn(1)\"/>"
                               "<text>a</text><text>b</text>"),
                           &error));
    EXPECT_EQ(carvings().size(), 2);
    EXPECT_EQ(error, QStringLiteral("text is not imported; convert it to paths\n"
                                    "Not imported, as this reader does not draw them: image (2 times), video, a use of "
                                    "an element that is not in the file, a transform that could not be read (the "
                                    "shape is drawn without it)"));
}

TEST_F(SvgBoard, EmptyDrawingMakesAnEmptyGroup)
{
    ASSERT_TRUE(importText(svg("<g id=\"x\"></g>")));
    ASSERT_NE(importer->group, nullptr);
    EXPECT_TRUE(importer->group->children.isEmpty());
}

struct Refusal {
    const char* label;
    QByteArray text;
    QString error;
};

class SvgRefusal : public SvgBoard, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SvgRefusal, FailsWithItsTextAndLeavesNothing)
{
    const Refusal& r = GetParam();
    const int events = int(history.events.size());
    QString error;
    EXPECT_FALSE(importText(r.text, &error));
    EXPECT_EQ(error, r.error);
    EXPECT_EQ(faceNodes(), 0);
    EXPECT_EQ(int(history.events.size()), events);
    EXPECT_EQ(importer->group, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, SvgRefusal,
    ::testing::Values(
        Refusal{"xhtml", "<html><body/></html>", QStringLiteral("Not an SVG file")},
        Refusal{"notXmlAtAll", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), QStringLiteral("Not an SVG file")},
        Refusal{"emptyFile", QByteArray(), QStringLiteral("Not an SVG file")},
        Refusal{"malformedAfterRoot", "<svg><circle r=\"1\"></svg>",
                QStringLiteral("Opening and ending tag mismatch.")},
        Refusal{"coincidentPoints", svg("<circle cx=\"5\" cy=\"5\" r=\"0\"/><line x1=\"5\" y1=\"5\" "
                                                  "x2=\"5\" y2=\"5\"/>"),
                QStringLiteral("SVG contains no drawable paths.")},
        Refusal{"unreadablePath", svg("<path d=\"M 0 0 L\"/>"),
                QStringLiteral("processing error for element: path (subCommand: L)")},
        Refusal{"selfUsingDefinition",
                svg("<defs><g id=\"a\"><circle r=\"3\"/><use href=\"#a\"/></g></defs><use href=\"#a\"/>"),
                QStringLiteral("SVG definitions repeat too often.")}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SvgBoard, DefinitionsThatMultiplyAreRefused)
{
    // Each group uses the one before twice: 2^25 circles from a few hundred bytes.
    QByteArray defs = "<defs><g id=\"g0\"><circle r=\"3\"/></g>";
    for (int i = 1; i <= 25; ++i)
        defs += QStringLiteral("<g id=\"g%1\"><use href=\"#g%2\"/><use href=\"#g%2\"/></g>").arg(i).arg(i - 1).toUtf8();
    defs += "</defs><use href=\"#g25\"/>";
    QString error;
    EXPECT_FALSE(importText(svg(defs), &error));
    EXPECT_EQ(error, QStringLiteral("SVG definitions repeat too often."));
    EXPECT_EQ(faceNodes(), 0);
}

TEST_F(SvgBoard, FailureInTheFinalPassTakesBackWhatItMade)
{
    // The use comes before its definition: the preview pass replays nothing,
    // the final pass replays the recorded path whose data cannot be read,
    // after the rect and the group have been made.
    history.checkPoint(QStringLiteral("Before"));
    auto* before = new Carving(board.get(), 0, Carving::VectorOutline);
    before->addVertex(1, 1, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    const int events = int(history.events.size());
    const int position = history.position;
    QString error;
    EXPECT_FALSE(importText(svg("<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\"/><use href=\"#d\"/>"
                                "<defs><g id=\"d\"><path d=\"M 0 0 L 1\"/></g></defs>"),
                            &error));
    EXPECT_EQ(error, QStringLiteral("processing error for element: use"));
    EXPECT_EQ(board->rootList(0), QList<CarvingNode*>{before});
    EXPECT_EQ(int(history.events.size()), events);
    EXPECT_EQ(history.position, position);
}

namespace {

// Records what the reader tells and cancels once asked `cancelAt` times
// (never at 0).
class CountingProgress : public SvgImportProgress {
public:
    explicit CountingProgress(int cancelAt) : m_cancelAt(cancelAt) {}
    void setValue(int percent) override { values.push_back(percent); }
    bool wasCanceled() const override { return m_cancelAt > 0 && ++m_asked >= m_cancelAt; }
    std::vector<int> values;

private:
    int m_cancelAt;
    mutable int m_asked = 0;
};

QByteArray manyRects(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<rect x=\"" + QByteArray::number(i * 3) + "\" y=\"0\" width=\"2\" height=\"2\"/>";
    return svg(body);
}

// 300 squares in 15 rows of 20, each large enough on the face to stay
// through the fill-resolving reader's clean-up.
QByteArray gridOfSquares()
{
    QByteArray body;
    for (int i = 0; i < 300; ++i)
        body += "<rect x=\"" + QByteArray::number(i % 20 * 30) + "\" y=\"" + QByteArray::number(i / 20 * 30) +
                "\" width=\"20\" height=\"20\"/>";
    return svg(body);
}

} // namespace

TEST_F(SvgBoard, ProgressRisesToTheEndOfAnImportThatRunsThrough)
{
    CountingProgress progress(0);
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    importer->progress = &progress;
    QString error;
    ASSERT_TRUE(importer->import(write(manyRects(300)), error)) << qPrintable(error);
    EXPECT_EQ(carvings().size(), 300);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_EQ(progress.values.back(), 100);
}

// A cancel in either pass fails the import and takes back all it made: the
// first question comes at the start of the preview pass, the sixth (one per
// 64 of the 302 elements, and one at each pass's start) at the start of the
// final pass, after its group was made.
TEST_F(SvgBoard, CancelLeavesTheBoardAndHistoryAsTheyWere)
{
    for (int cancelAt : {1, 6}) {
        history.checkPoint(QStringLiteral("Before"));
        const int events = int(history.events.size());
        const int position = history.position;
        const int nodes = faceNodes();
        CountingProgress progress(cancelAt);
        importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
        importer->progress = &progress;
        QString error;
        EXPECT_FALSE(importer->import(write(manyRects(300)), error)) << cancelAt;
        EXPECT_EQ(error, QStringLiteral("Import canceled")) << cancelAt;
        EXPECT_EQ(faceNodes(), nodes) << cancelAt;
        EXPECT_EQ(int(history.events.size()), events) << cancelAt;
        EXPECT_EQ(history.position, position) << cancelAt;
    }
}

TEST_F(SvgBoard, FillResolvingProgressRisesToTheEnd)
{
    for (const bool resolve : {false, true}) {
        CountingProgress progress(0);
        importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
        importer->progress = &progress;
        importer->resolveFills = resolve;
        QString error;
        ASSERT_TRUE(importer->importNano(write(gridOfSquares()), error)) << qPrintable(error);
        EXPECT_EQ(carvings().size(), 300) << resolve;
        ASSERT_FALSE(progress.values.empty());
        EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end())) << resolve;
        EXPECT_EQ(progress.values.back(), 100) << resolve;
        EXPECT_EQ(std::count(progress.values.begin(), progress.values.end(), 100), 1) << resolve;
    }
}

namespace {

struct NanoCancel {
    const char* label;
    bool resolveFills;
    // The question answered with the cancel.
    int cancelAt;
};

void PrintTo(const NanoCancel& c, std::ostream* os)
{
    *os << c.label;
}

class FillResolvingCancel : public SvgBoard, public ::testing::WithParamInterface<NanoCancel> {};

} // namespace

// The fill-resolving reader asks at its start, once the drawing is painted,
// at every 64th of the 300 squares' carvings (or resolved outlines, after
// one question before the composition) and before each of the four clean-up
// passes. A cancel at any of them fails the import and takes back all it
// made; a later import of the same file is whole.
TEST_P(FillResolvingCancel, LeavesTheBoardAndHistoryAsTheyWere)
{
    const NanoCancel& c = GetParam();
    history.checkPoint(QStringLiteral("Before"));
    const int events = int(history.events.size());
    const int position = history.position;
    const int nodes = faceNodes();
    const QString path = write(gridOfSquares());
    CountingProgress progress(c.cancelAt);
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    importer->progress = &progress;
    importer->resolveFills = c.resolveFills;
    QString error;
    EXPECT_FALSE(importer->importNano(path, error));
    EXPECT_EQ(error, QStringLiteral("Import canceled"));
    EXPECT_EQ(importer->group, nullptr);
    EXPECT_TRUE(importer->resolvedRuns.isEmpty());
    EXPECT_EQ(faceNodes(), nodes);
    EXPECT_EQ(int(history.events.size()), events);
    EXPECT_EQ(history.position, position);
    EXPECT_TRUE(std::find(progress.values.begin(), progress.values.end(), 100) == progress.values.end());

    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    importer->resolveFills = c.resolveFills;
    ASSERT_TRUE(importer->importNano(path, error)) << qPrintable(error);
    EXPECT_EQ(carvings().size(), 300);
}

INSTANTIATE_TEST_SUITE_P(Questions, FillResolvingCancel,
                         ::testing::Values(NanoCancel{"atTheStart", false, 1},
                                           NanoCancel{"oncePainted", false, 2},
                                           NanoCancel{"atTheFirstCarving", false, 3},
                                           NanoCancel{"amidTheCarvings", false, 6},
                                           NanoCancel{"betweenCleanUpPasses", false, 9},
                                           NanoCancel{"beforeTheComposition", true, 3},
                                           NanoCancel{"amidTheResolvedOutlines", true, 5},
                                           NanoCancel{"afterTheResolvedOutlines", true, 9}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SvgBoard, FailureInTheFinalPassWithoutHistoryLeavesNothing)
{
    board->setUndo(nullptr);
    importer = std::make_unique<SvgImporter>(board.get(), 0, nullptr);
    QString error;
    EXPECT_FALSE(importer->import(write(svg("<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\"/><use href=\"#d\"/>"
                                            "<defs><g id=\"d\"><path d=\"M 0 0 L 1\"/></g></defs>")),
                                  error));
    EXPECT_EQ(faceNodes(), 0);
}

TEST_F(SvgBoard, ImportWithRemovedDuplicatesUndoesInOneStep)
{
    history.checkPoint(QStringLiteral("Import SVG"));
    ASSERT_TRUE(importText(svg("<circle cx=\"10\" cy=\"10\" r=\"5\"/><circle cx=\"10\" cy=\"10\" r=\"5\"/>"
                               "<rect x=\"0\" y=\"0\" width=\"40\" height=\"40\"/>")));
    ASSERT_EQ(carvings().size(), 2);
    history.checkPoint(QStringLiteral("After"));
    ASSERT_TRUE(history.undo(nullptr, false));
    EXPECT_EQ(faceNodes(), 0);
    ASSERT_TRUE(history.redo(nullptr));
    ASSERT_EQ(faceNodes(), 1);
    EXPECT_EQ(static_cast<CarvingGroup*>(board->rootList(0)[0])->children.size(), 2);
}

TEST_F(SvgBoard, MissingFileFailsToOpen)
{
    importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
    QString error;
    EXPECT_FALSE(importer->import(dir.filePath(QStringLiteral("absent.svg")), error));
    EXPECT_EQ(error, QStringLiteral("File open failed :-("));
}

// A mask's picture whose header claims 65,536 x 65,536 pixels (a PNG of its
// signature and header chunk alone, worked out by hand) is never decoded:
// its place alone bounds what the mask lets through, in both readers.
TEST_F(SvgBoard, AMaskPictureTooLargeToDecodeIsBoundedByItsPlace)
{
    const QByteArray text = svgBox(
        "<defs><mask id=\"m\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"1000\" height=\"1000\">"
        "<image x=\"100\" y=\"200\" width=\"300\" height=\"400\" preserveAspectRatio=\"none\" "
        "href=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgABAAAAAQAACAYAAABshDDj\"/></mask></defs>"
        "<rect x=\"0\" y=\"0\" width=\"1000\" height=\"1000\" mask=\"url(#m)\"/>");
    for (const bool fillResolving : {false, true}) {
        SCOPED_TRACE(fillResolving ? "fill-resolving" : "xml");
        QString error;
        ASSERT_TRUE(fillResolving ? importNanoText(text, &error) : importText(text, &error)) << qPrintable(error);
        EXPECT_TRUE(error.contains(QLatin1String("a mask made of a picture bounds what it masks"))) << qPrintable(error);
        ASSERT_EQ(carvings().size(), 1);
        EXPECT_TRUE(sameBox(toDrawing(*importer, drawnBox(carvings()[0])),
                                     QRectF(100, 200, 300, 400), 0.5));
    }
}

} // namespace svgtest
