// Patterns placed on the board and drops of patterns, pictures, carvings and
// catalogue SVGs onto the board view.
#include "EditorFixture.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/CarvingDrag.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "editor/DropImport.h"
#include "library/dialogs/PatternTools.h"
#include "patterns/PatternDrag.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace droptest {

namespace {

// A w x h cell relief at the resolution (cells per inch), half high everywhere.
Pattern makePattern(const QString& name, int w, int h, int resolution)
{
    // Width and height count cells, so the size in inches is cells divided by resolution: 200 x
    // 100 at 100 per inch is 2 x 1 inches. The boards in these tests have 128 units per inch, so a
    // pattern at 128 has one cell per board unit.
    std::vector<float> cells(size_t(w) * size_t(h), 0.5f);
    Pattern p(name, w, h, cells.data(), 1, 0, 0, w, 1);
    p.body->resolution = resolution;
    return p;
}

// The same made a text relief drawn in the render mode.
Pattern makeText(int w, int h, int mode)
{
    // At 128 cells per inch the text has the same resolution as the boards, which leaves any
    // change of size to the placement rules. The mode is a plain number cast to the enum: the
    // tests use 1 for outlined text and 0 for raster text.
    Pattern p = makePattern(QStringLiteral("Text"), w, h, 128);
    p.body->text = new QString(QStringLiteral("Hi"));
    p.body->renderMode = Pattern::RenderMode(mode);
    return p;
}

// Corner and size of a carving in board units, as dimensions() fills them in.
struct Box {
    double x, y, w, h;
};

Box boxOf(Carving* c)
{
    Box b{};
    c->dimensions(&b.x, &b.y, &b.w, &b.h);
    return b;
}

// The Placement tests never call setBoard on their view, so this pixel is what tells placePattern
// which board and face to use.
BoardPixel at(Board* board, double x, double y)
{
    BoardPixel p;
    p.board = board;
    p.face = 0;
    p.x = x;
    p.y = y;
    return p;
}

// Calls placePattern directly on a view that is never shown, so no pixel mapping or event handling
// is involved. Each test makes its own board and sets the fit box before it places anything.
class Placement : public ::testing::Test {
protected:
    void SetUp() override { host.tools = &tools; }
    // The host holds a bare pointer, and tools is destroyed before host because it is declared
    // after it. Clearing the pointer here keeps it from outliving the tools.
    void TearDown() override { host.tools = nullptr; }
    void fit(bool on) { tools.scaleToFitCheckBox()->setChecked(on); }

    FakeEditorHost host;
    PatternTools tools;
    TestEditor view;
};

// The pattern is 2 x 1 inches, so at 128 cells per inch 200 x 100 cells become 256 x 128. With
// fitting off the pointer marks the corner of the box, not its centre.
TEST_F(Placement, ACoarserPatternIsResampledToTheBoardAndPlacedAtThePointer)
{
    std::unique_ptr<Board> board(makeBoard(1536, 1024, 128));
    fit(false);
    Carving* c = view.placePattern(makePattern(QStringLiteral("Leaf"), 200, 100, 100), at(board.get(), 300, 200));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pattern.width(), 256);
    EXPECT_EQ(c->pattern.height(), 128);
    EXPECT_EQ(c->pattern.body->resolution, 128);
    EXPECT_FLOAT_EQ(c->pattern.body->rise, 0.25f);
    EXPECT_EQ(c->pattern.name, QStringLiteral("Leaf"));
    const Box b = boxOf(c);
    EXPECT_NEAR(b.x, 300, 0.01);
    EXPECT_NEAR(b.y, 200, 0.01);
    EXPECT_NEAR(b.w, 256, 0.01);
    EXPECT_NEAR(b.h, 128, 0.01);
}

// A spin of 90 needs an angle of -90, which is the same as 270. The remainder of a negative int is
// negative in C++, so 360 is added before the second remainder: -90 gives 270, and 270 stays 270.
TEST_F(Placement, OnABoardShownTurnedThePatternIsTurnedToMatch)
{
    std::unique_ptr<Board> board(makeBoard(1536, 1024, 128));
    fit(false);
    board->viewSpin = 90;
    Carving* c = view.placePattern(makePattern(QStringLiteral("Leaf"), 256, 128, 128), at(board.get(), 300, 200));
    ASSERT_TRUE(c);
    // Turned back by the view's spin, so that it reads upright on screen.
    EXPECT_EQ((c->currentAngle() % 360 + 360) % 360, 270);
}

TEST_F(Placement, FittingShrinksToTheFaceCentresOnThePointerAndStaysInside)
{
    // A 40 x 10 inch pattern on a 12 x 8 inch face: the width ratio 0.3
    // wins; a 20 x 5 inch one at the board's resolution shrinks by 0.6 to the
    // same 12 x 3 inches.
    struct Row {
        int resolution, inches;
        double px, py, x, y;
        const char* label;
    } rows[] = {
        {10, 40, 768, 512, 0, 320, "resampled, centred"},
        {10, 40, 100, 100, 0, 0, "pushed right and down into the face"},
        {10, 40, 1500, 1000, 0, 640, "pushed up into the face"},
        {128, 20, 768, 900, 0, 640, "equal resolution is fitted too"},
    };
    std::unique_ptr<Board> board(makeBoard(1536, 1024, 128));
    fit(true);
    // The fitted box is 1536 x 384, so centring subtracts 768 and 192 from the pointer, and the
    // result is then held within the face. The pointer (768, 512) gives (0, 320). From (100, 100)
    // both values are negative and become 0. From (1500, 1000) y would be 808, but the last
    // position that fits is 1024 - 384 = 640. x has only one possible value, 0, because the box is
    // as wide as the face.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // The height is a quarter of the width. The integer division is exact for the 40 and 20
        // inch rows, giving 10 and 5 inches.
        Pattern p = makePattern(QStringLiteral("Wide"), r.inches * r.resolution, r.inches / 4 * r.resolution,
                                r.resolution);
        Carving* c = view.placePattern(p, at(board.get(), r.px, r.py));
        ASSERT_TRUE(c);
        const Box b = boxOf(c);
        // The outline lies on whole board units.
        EXPECT_NEAR(b.w, 1536, 1);
        EXPECT_NEAR(b.h, 384, 1);
        EXPECT_NEAR(b.x, r.x, 1);
        EXPECT_NEAR(b.y, r.y, 1);
        // At equal resolution only the carving shrinks, and the pattern keeps its 20 * 128 = 2560
        // cells. Otherwise the cells are resampled to the fitted width, one for each board unit.
        if (r.resolution == 128)
            EXPECT_EQ(c->pattern.width(), 2560) << "not resampled";
        else
            EXPECT_EQ(c->pattern.width(), 1536);
    }
}

// Three cells at 1000 per inch cover 0.003 inch, which is 0.384 of a cell at 128 per inch. Plain
// rounding would leave a pattern of no cells, so each side is held at one or more.
TEST_F(Placement, ASmallPatternOnACoarseBoardKeepsOneCell)
{
    std::unique_ptr<Board> board(makeBoard(1536, 1024, 128));
    fit(false);
    Carving* c = view.placePattern(makePattern(QStringLiteral("Speck"), 3, 3, 1000), at(board.get(), 10, 10));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pattern.width(), 1);
    EXPECT_EQ(c->pattern.height(), 1);
    EXPECT_NEAR(boxOf(c).w, 1, 0.01);
}

// Fitting is off, so the scale comes from the fence rule alone. The target height is 704 / 6 =
// 117.33 units. The 20 x 10 text grows by 11.73. The same factor would make the 1000 wide text
// 11733 units long, so it is limited to 5529.6, a factor of 5.53. The text 200 high is already
// above the target and is not shrunk.
TEST_F(Placement, TextOnAFenceBoardIsScaledToTheBoard)
{
    // The fence face runs 704 units across and 6144 long.
    struct Row {
        int w, h;
        double factor;
    } rows[] = {
        {20, 10, 704.0 / 6 / 10},      // a sixth of the width high
        {1000, 10, 0.9 * 6144 / 1000}, // capped at nine tenths of the length
        {20, 200, 1},                  // already large enough: unchanged
    };
    std::unique_ptr<Board> board(makeBoard(704, 6144, 128));
    board->isFence = true;
    fit(false);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.w);
        Carving* c = view.placePattern(makeText(r.w, r.h, 0), at(board.get(), 352, 3000));
        ASSERT_TRUE(c);
        const Box b = boxOf(c);
        // The outline lies on whole board units.
        EXPECT_NEAR(b.w, r.w * r.factor, 1);
        EXPECT_NEAR(b.h, r.h * r.factor, 1);
        EXPECT_NEAR(b.x + b.w / 2, 352, 1) << "centred on the pointer";
    }
    EXPECT_NEAR(704.0 / 6 / 10, 11.73, 0.005);
}

// Checks the cut a carving has straight after placing, with no edits in between. The router cases
// must come before the switch to laser mode, because all of them share one board.
TEST_F(Placement, FirstCutSettingsFollowTheTextModeAndTheLaser)
{
    StockBits bits;
    ASSERT_TRUE(bits.ok);
    std::unique_ptr<Board> board(makeBoard(1536, 1024, 128));
    fit(false);

    Carving* outlined = view.placePattern(makeText(40, 20, 1), at(board.get(), 200, 200));
    // Each pointer is tested before the next is followed, and a failed ASSERT leaves the test, so
    // the checks below can dereference the chain.
    ASSERT_TRUE(outlined && outlined->currentCut && outlined->currentCut->bit);
    EXPECT_EQ(outlined->currentCut->bit->description.name, QStringLiteral("90 Degree V"));
    EXPECT_DOUBLE_EQ(double(outlined->currentCut->depth), 8);
    EXPECT_FALSE(outlined->inverted);
    // A raster text is engraved on a router too.
    Carving* engraved = view.placePattern(makeText(40, 20, 0), at(board.get(), 200, 500));
    ASSERT_TRUE(engraved);
    EXPECT_TRUE(engraved->inverted);

    // From here on the same board counts as a laser board. The relief and the text differ in their
    // result: only the text is inverted, so the inversion follows from the text and not from the
    // laser alone.
    board->setLaserEditMode(true);
    Carving* relief = view.placePattern(makePattern(QStringLiteral("Leaf"), 40, 20, 128), at(board.get(), 500, 200));
    ASSERT_TRUE(relief && relief->currentCut);
    EXPECT_DOUBLE_EQ(double(relief->currentCut->depth), 12);
    EXPECT_EQ(relief->feather, 0);
    EXPECT_FALSE(relief->inverted);
    Carving* text = view.placePattern(makeText(40, 20, 0), at(board.get(), 800, 200));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->inverted);
}

// makeBoard gives its boards a thickness of 96 units, so the expected depth of 97 is one unit
// beyond the bottom.
TEST_F(Placement, AThroughCutPatternCutsPastTheBoard)
{
    std::unique_ptr<Board> board(makeBoard(1536, 1024, 128));
    fit(false);
    Pattern p = makePattern(QStringLiteral("Hole"), 40, 40, 128);
    p.body->fullDepth = true;
    Carving* c = view.placePattern(p, at(board.get(), 200, 200));
    ASSERT_TRUE(c && c->currentCut);
    EXPECT_DOUBLE_EQ(double(c->currentCut->depth), 97);
    EXPECT_TRUE(c->currentCut->fullDepth);
}

// ---- Drops on a live view ----

class FakeDropImport : public DropImportProvider {
public:
    // The object is the registered importer for exactly as long as it lives. A test therefore has
    // an importer only from the point where it declares one.
    FakeDropImport() { setInstance(this); }
    ~FakeDropImport() override { setInstance(nullptr); }

    bool importImage(QWidget*, const QString& title, const QImage& image, Pattern* out) override
    {
        // Recorded before the accept check, so a cancelled import is counted too. On refusal the
        // output pattern is left as it was.
        titles.append(title);
        if (!accept)
            return false;
        // The wizard names a picture it was handed by no file.
        *out = makePattern(QString(), image.width(), image.height(), 128);
        return true;
    }
    QByteArray downloadSvg(const QString& id) override
    {
        downloads.append(id);
        return catalogueText;
    }
    QString userSvgFolder() const override { return folder; }
    bool importSvgFromPath(BoardWin*, Board*, int face, const QString& path, const QPointF& point,
                           bool pathReader) override
    {
        // The file is read during the call because the caller may delete it afterwards; the
        // catalogue test checks that it has. If it can't be opened, the import is still recorded,
        // with empty text.
        QFile f(path);
        Import i{path, pathReader, face, point, {}};
        if (f.open(QIODevice::ReadOnly))
            i.text = f.readAll();
        imports.append(i);
        return true;
    }

    // The field order matters: importSvgFromPath fills this by position.
    struct Import {
        QString path;
        bool pathReader;
        int face;
        QPointF at;
        QByteArray text;
    };
    bool accept = true;
    QStringList titles, downloads;
    QByteArray catalogueText = "<svg catalogue/>";
    QString folder;
    QList<Import> imports;
};

// Works on a shown view and sends it real Qt drag and mouse events. Positions are given in board
// units and turned into pixels by pixelAt.
class Drops : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = makeBoard(1536, 1024, 128);
        view.setBoard(board);
        host.active = &view;
        host.tools = &tools;
        tools.scaleToFitCheckBox()->setChecked(false);
        // The board must be set before this, since showAt measures the mapping against it. A fatal
        // failure in SetUp keeps the test body from running, so no test uses pixelAt without a
        // measured mapping.
        ASSERT_TRUE(view.showAt(640, 480));
    }
    void TearDown() override { host.tools = nullptr; }

    // Counts the top level of face 0 only, so a carving nested in a group would not change it.
    int nodes() const { return int(board->rootList(0).size()); }
    QString step() const { return board->undoHistory()->lastCheckPoint(); }

    // A drag entering at the board point, then a drop there.
    bool dragAndDrop(QMimeData* data, double x, double y)
    {
        const QPointF p = view.pixelAt(x, y);
        QDragEnterEvent enter(p.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        view.dragEnterEvent(&enter);
        // A refused enter ends the drag, and no drop is sent. A true result therefore means only
        // that the enter was accepted; whether the drop made something has to be checked through
        // nodes() or step().
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(p, Qt::CopyAction, data, Qt::LeftButton, {});
        view.dropEvent(&drop);
        return true;
    }
    bool move(QMimeData* data, double x, double y)
    {
        QDragMoveEvent event(view.pixelAt(x, y), Qt::CopyAction, data, Qt::LeftButton, {});
        view.dragMoveEvent(&event);
        return event.isAccepted();
    }
    // Places a relief one inch square with its corner at the point. One placed at (100, 100)
    // covers 100 to 228 both ways, so the drops at (160, 160) land on it. The carving is named as
    // well as its pattern.
    Carving* placed(const QString& name, double x, double y)
    {
        Carving* c = view.placePattern(makePattern(name, 128, 128, 128), at(board, x, y));
        c->setName(name);
        return c;
    }

    FakeEditorHost host;
    PatternTools tools;
    TestEditor view;
    Board* board = nullptr;
};

// The selection decides between replacing and adding. Here the carving under the pointer is
// selected, so its relief changes in place and the node count stays the same.
TEST_F(Drops, APatternOnASelectedCarvingReplacesItsRelief)
{
    Carving* rose = placed(QStringLiteral("Rose"), 100, 100);
    rose->setSelected(true, false);
    const int before = nodes();
    PatternDrag data(makePattern(QStringLiteral("Tulip"), 64, 128, 128));
    ASSERT_TRUE(dragAndDrop(&data, 160, 160));
    EXPECT_EQ(nodes(), before);
    EXPECT_EQ(rose->pattern.name, QStringLiteral("Tulip"));
    EXPECT_EQ(step(), QStringLiteral("Replace Pattern"));
    // The view holds the dragged pattern only for the length of the drag, and a finished drop has
    // to let go of it.
    EXPECT_EQ(view.dropPattern.body, nullptr);
}

TEST_F(Drops, APatternOnAnUnselectedCarvingPlacesANewOne)
{
    Carving* rose = placed(QStringLiteral("Rose"), 100, 100);
    const int before = nodes();
    // The count is compared as well as the step's name, so that placing and selecting the new
    // carving must add up to a single undo step.
    const int checkPoints = board->undoHistory()->checkPointCount;
    PatternDrag data(makePattern(QStringLiteral("Tulip"), 64, 128, 128));
    ASSERT_TRUE(dragAndDrop(&data, 160, 160));
    EXPECT_EQ(nodes(), before + 1);
    EXPECT_EQ(rose->pattern.name, QStringLiteral("Rose"));
    EXPECT_EQ(board->undoHistory()->checkPointCount, checkPoints + 1);
    EXPECT_EQ(step(), QStringLiteral("Drop Pattern"));
    // A dropped pattern goes to the front of the root list, whereas dropped carvings are looked
    // for at its end.
    auto* made = dynamic_cast<Carving*>(board->rootList(0).first());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->selected);
    EXPECT_FALSE(rose->selected);
    // pixelAt rounds to a whole pixel, which covers more than one board unit, so the corner can
    // miss the exact point by a little over a unit.
    EXPECT_NEAR(boxOf(made).x, 160, 1.5) << "its corner at the drop point";
}

TEST_F(Drops, HoveringOverAReplaceableCarvingNamesIt)
{
    Carving* rose = placed(QStringLiteral("Rose"), 100, 100);
    rose->setSelected(true, false);
    PatternDrag data(makePattern(QStringLiteral("Tulip"), 64, 128, 128));
    const QPointF p = view.pixelAt(160, 160);
    // Qt sends an enter before any move, so the test does the same by hand. dragAndDrop can't be
    // used, as it would go on to drop.
    QDragEnterEvent enter(p.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    view.dragEnterEvent(&enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_TRUE(move(&data, 160, 160));
    EXPECT_EQ(host.status, QStringLiteral("Drop to replace \"Rose\""));
    // This point lies outside the carving's 100 to 228 square. The move is still accepted, since a
    // new carving could be placed there, but the message must go.
    EXPECT_TRUE(move(&data, 500, 400));
    EXPECT_TRUE(host.status.isEmpty());
}

TEST_F(Drops, DataNoRouteTakesIsRefused)
{
    QMimeData data;
    data.setText(QStringLiteral("plain words"));
    EXPECT_FALSE(dragAndDrop(&data, 100, 100));
    QMimeData broken;
    // The type is right but the content is not a pattern. The refusal has to come on the enter
    // event, so the data is decoded there and not first at the drop.
    broken.setData(QString::fromLatin1(PatternDrag::mimeType()), QByteArray("not a pattern"));
    EXPECT_FALSE(dragAndDrop(&broken, 100, 100));
}

// The carving comes from a second board, and the copy keeps the coordinates it had there. It lands
// at x = 100 although the drop is at 900.
TEST_F(Drops, DroppedCarvingsArriveAsOneStep)
{
    std::unique_ptr<Board> other(makeBoard(1536, 1024, 128));
    Carving* source = makeOutline(other.get(), {{100, 100}, {300, 100}, {300, 300}}, true);
    CarvingDrag data(QList<CarvingNode*>{source});
    const int before = nodes();
    ASSERT_TRUE(dragAndDrop(&data, 900, 700));
    EXPECT_EQ(nodes(), before + 1);
    EXPECT_EQ(step(), QStringLiteral("Drop Carving"));
    auto* copy = dynamic_cast<Carving*>(board->rootList(0).last());
    ASSERT_TRUE(copy);
    EXPECT_NEAR(boxOf(copy).x, 100, 0.5) << "the drop point is not used";
}

TEST_F(Drops, APictureGoesThroughTheImportWizard)
{
    QMimeData data;
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    data.setImageData(image);
    {
        // Without an importer a picture makes nothing.
        const int before = nodes();
        // The result is ignored, because only the node count matters here. This case has to run
        // before the importer below is declared, as that registers itself at once.
        dragAndDrop(&data, 200, 200);
        EXPECT_EQ(nodes(), before);
    }
    FakeDropImport importer;
    importer.accept = false;
    const int before = nodes();
    ASSERT_TRUE(dragAndDrop(&data, 200, 200));
    EXPECT_EQ(nodes(), before) << "cancelled";
    importer.accept = true;
    ASSERT_TRUE(dragAndDrop(&data, 200, 200));
    // Two titles, one for the cancelled import and one for the accepted one; the drop without an
    // importer left no trace.
    EXPECT_EQ(importer.titles, QStringList({QStringLiteral("Import"), QStringLiteral("Import")}));
    EXPECT_EQ(nodes(), before + 1);
    EXPECT_EQ(step(), QStringLiteral("Drop Pattern"));
}

TEST_F(Drops, ADroppedPicturesReliefIsNamedAfterItsFile)
{
    FakeDropImport importer;
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    // With no URL the name falls back to "Picture". Otherwise it is the file name without its last
    // suffix and without the query, so "rose.tar.jpg" gives "rose.tar". A URL with no file name is
    // passed over for the next one.
    const struct {
        QList<QUrl> urls;
        const char* name;
    } cases[] = {
        {{}, "Picture"},
        {{QUrl::fromLocalFile(QStringLiteral("/home/u/Pictures/Ring Picture.png"))}, "Ring Picture"},
        {{QUrl(QStringLiteral("https://example.com/pics/rose.tar.jpg?size=2"))}, "rose.tar"},
        {{QUrl(QStringLiteral("https://example.com/")), QUrl::fromLocalFile(QStringLiteral("/tmp/oak.png"))}, "oak"},
    };
    // The drops land at x = 350, 600, 850 and 1100. Each relief is 32 units wide, so none reaches
    // the next.
    double x = 100;
    for (const auto& c : cases) {
        // Each on open board: a drop on the last one would replace it.
        x += 250;
        QMimeData data;
        data.setImageData(image);
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        const int before = nodes();
        ASSERT_TRUE(dragAndDrop(&data, x, 600)) << c.name;
        ASSERT_EQ(nodes(), before + 1) << c.name;
        auto* made = dynamic_cast<Carving*>(board->rootList(0).first());
        ASSERT_TRUE(made) << c.name;
        // The fake importer returns a pattern with an empty name, so a name found here was given
        // by the drop code.
        EXPECT_EQ(made->pattern.name, QString::fromLatin1(c.name));
    }
}

TEST_F(Drops, CatalogueSvgsAreImportedLaterThroughAPrivateFile)
{
    FakeDropImport importer;
    QTemporaryDir mine;
    importer.folder = mine.path();
    QFile own(mine.filePath(QStringLiteral("star.svg")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<svg star/>");
    // Closing writes the text out, so that the import can read it from disk.
    own.close();
    // A file beside the folder that a crafted id would reach.
    QFile outside(QFileInfo(mine.path()).dir().filePath(QStringLiteral("x.svg")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("<svg outside/>");
    outside.close();

    struct Row {
        QString id;
        bool imported;
        bool pathReader;
        QByteArray text;
    } rows[] = {
        {QStringLiteral("my:star.svg"), true, true, "<svg star/>"},
        {QStringLiteral("cat-1234"), true, false, "<svg catalogue/>"},
        {QStringLiteral("my:../x.svg"), false, false, {}},
        {QStringLiteral("my:") + outside.fileName(), false, false, {}},
        {QStringLiteral("my:missing.svg"), false, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id.toStdString());
        // The importer is shared by all rows, and the size check below counts this row's imports
        // only.
        importer.imports.clear();
        QMimeData data;
        data.setData(QLatin1String(svgIdMimeType), r.id.toUtf8());
        // The drag is accepted even for the ids that import nothing, because the id is not judged
        // until after the enter event.
        ASSERT_TRUE(dragAndDrop(&data, 400, 300));
        EXPECT_TRUE(importer.imports.isEmpty()) << "the import waits for the event loop";
        // Runs the queued import. Until then the drop has only scheduled it, which lets the drag
        // finish first.
        QCoreApplication::processEvents();
        ASSERT_EQ(importer.imports.size(), r.imported ? 1 : 0);
        if (!r.imported)
            continue;
        const auto& i = importer.imports.first();
        EXPECT_EQ(i.pathReader, r.pathReader);
        EXPECT_EQ(i.text, r.text);
        EXPECT_NEAR(i.at.x(), 400, 1.5);
        EXPECT_FALSE(i.path.contains(QStringLiteral("star")) || i.path.contains(QStringLiteral("1234")))
            << "the file name is not made from the id";
        EXPECT_FALSE(QFile::exists(i.path)) << "the temporary file is gone";
    }
    // Only the id without the "my:" prefix is downloaded. A "my:" id that can't be read is dropped
    // and not looked up in the catalogue instead.
    EXPECT_TRUE(importer.downloads == QStringList{QStringLiteral("cat-1234")});
    // This file lies beside the temporary folder, so QTemporaryDir does not remove it.
    outside.remove();
}

TEST_F(Drops, ThePatternToolPlacesTheChosenPatternWithAClick)
{
    tools.setSelected(makePattern(QStringLiteral("Acorn"), 64, 32, 128));
    host.tool = BoardTool::PatternTool;
    const int before = nodes();
    const QPoint p = view.pixelAt(300, 200);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(p), Qt::LeftButton, Qt::LeftButton, {});
    // The press returns the input mode, and the release must be given the same one for the two to
    // form a single click.
    ViewObject::InputMode mode = view.mousePress(&press);
    // Qt lists in buttons() what is still held, so a release names the left button but reports
    // none as down.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), Qt::LeftButton, Qt::NoButton, {});
    view.mouseRelease(&release, mode);
    ASSERT_EQ(nodes(), before + 1);
    auto* made = dynamic_cast<Carving*>(board->rootList(0).first());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->pattern.name, QStringLiteral("Acorn"));
    EXPECT_TRUE(made->selected);
    EXPECT_EQ(step(), QStringLiteral("Add Pattern"));
    // The tool gives up its pattern once it is placed, so a second click would have none to place.
    EXPECT_EQ(tools.selected().body, nullptr) << "the choice is used up";
    host.tool = BoardTool::PointerTool;
}

// An empty name means the id is refused. The prefix is matched with its case, and what follows
// must be one plain file name: spaces are allowed, but separators, colons, line breaks, ".." and
// an empty rest are not. Qt treats null and empty strings as equal, so either passes.
TEST(SvgIds, OnlyPlainNamesInsideTheUserFolderAreRead)
{
    struct Row {
        const char* id;
        const char* name;
    } rows[] = {
        {"my:star.svg", "star.svg"},
        {"my:a b.svg", "a b.svg"},
        {"My:star.svg", ""},
        {"star.svg", ""},
        {"my:", ""},
        {"my:../x.svg", ""},
        {"my:..", ""},
        {"my:a/b.svg", ""},
        {"my:a\\b.svg", ""},
        {"my:/etc/passwd", ""},
        {"my:C:x.svg", ""},
        {"my:a\nb.svg", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(userSvgFileName(QString::fromUtf8(r.id)), QString::fromUtf8(r.name));
    }
    // This test looks at the prefix and not at the name after it, so an id can count as a user id
    // and still yield no file name.
    EXPECT_TRUE(isUserSvgId(QStringLiteral("my:x")));
    EXPECT_FALSE(isUserSvgId(QStringLiteral("MY:x")));
}

} // namespace

} // namespace droptest
