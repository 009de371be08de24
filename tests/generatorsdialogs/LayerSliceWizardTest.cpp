// The layer slicer wizard: the source page's sizes and sources, the elements
// page's table, the slice page's layers and the layout page's packing and
// sheet boards.
#include "generators/dialogs/LayerSliceWizard.h"

#include "DialogTestSupport.h"
#include "FilesFixture.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "editor/LayerSliceDialogs.h"
#include "generators/dialogs/LayerElementsPage.h"
#include "generators/dialogs/LayerLayoutPage.h"
#include "generators/dialogs/LayerSlicePage.h"
#include "generators/dialogs/LayerSourcePage.h"
#include "patterns/Pattern.h"
#include "support/NullRenderService.h"
#include "widgets/ViewArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace testsupport;

namespace {

// A relief of w x h cells from `height(x, y)` (full scale 1000).
template <typename F>
Pattern relief(int w, int h, F height, int resolution = 100, float rise = 0.5f)
{
    // Cells lie row by row, so (x, y) is at y * w + x. The cast to size_t makes the product be
    // computed in the wider type.
    std::vector<float> cells(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cells[size_t(y) * w + x] = float(height(x, y));
    Pattern p(QStringLiteral("relief"), w, h, cells.data(), 1000, 0, 0, 0, 0);
    // Resolution is cells per inch and so decides the size: 200 cells at 100 make 2 in.
    p.body->resolution = resolution;
    p.setRise(rise);
    return p;
}

// A plate with every cell at full scale. At the default resolution its size in inches is the cell
// count divided by 100.
Pattern flat(int w, int h, int resolution = 100, float rise = 0.5f)
{
    return relief(w, h, [](int, int) { return 1000; }, resolution, rise);
}

// A base plate, two islands on it and a peak on the first island: slices of
// 1, 2 and 1 pieces at three even heights.
Pattern islands()
{
    // The three levels are close to thirds of the full scale of 1000, one for each even slice. The
    // peak is tested first because it lies inside the left island and would otherwise get that
    // island's 660. A gap of 20 cells keeps the islands apart.
    return relief(120, 60, [](int x, int y) {
        const bool left = x >= 10 && x < 50 && y >= 10 && y < 50;
        const bool right = x >= 70 && x < 110 && y >= 10 && y < 50;
        const bool peak = x >= 20 && x < 40 && y >= 20 && y < 40;
        return peak ? 1000 : (left || right) ? 660 : 330;
    });
}

// The mask is left empty; a test that needs one sets it afterwards.
LayerElement element(int id, int stack, const QString& name)
{
    LayerElement e;
    e.id = id;
    e.name = name;
    e.stackOrder = stack;
    e.measured = true;
    return e;
}

} // namespace

// Missing values are filled in rather than refused: a rise of 0 becomes 0.500 in, and a resolution
// of 0 becomes 200 cells per inch, so 400 cells read as 2.000 in.
TEST(LayerSourcePage, CompleteOnceAPatternWithARiseIsThere)
{
    LayerSourcePage page;
    EXPECT_FALSE(page.isComplete());
    page.presetPattern(flat(200, 100, 100, 0.0f), QStringLiteral("p"));
    EXPECT_TRUE(page.isComplete());
    EXPECT_EQ(page.reliefField()->text(), QStringLiteral("0.500"));

    page.presetPattern(flat(400, 100, 0), QStringLiteral("no resolution"));
    EXPECT_EQ(page.widthField()->text(), QStringLiteral("2.000"));
    EXPECT_EQ(page.pattern().body->resolution, 200);
}

// Width and height both follow from one resolution, so setting either moves the other: 1000 cells
// over 10 in give 100 per inch, and 500 cells then read 5.000 in.
TEST(LayerSourcePage, SizesSetTheResolution)
{
    LayerSourcePage page;
    page.presetPattern(flat(1000, 500), QStringLiteral("p"));
    page.widthField()->setText(QStringLiteral("10"));
    // setText doesn't emit editingFinished, so the test sends the signal that leaving the field
    // would send.
    emit page.widthField()->editingFinished();
    EXPECT_EQ(page.pattern().body->resolution, 100);
    EXPECT_EQ(page.heightField()->text(), QStringLiteral("5.000"));
    page.heightField()->setText(QStringLiteral("5"));
    emit page.heightField()->editingFinished();
    EXPECT_EQ(page.widthField()->text(), QStringLiteral("10.000"));

    // Wider than one cell per inch allows: held at one.
    page.presetPattern(flat(300, 100), QStringLiteral("small"));
    // 300 cells over 700 in would be about 0.43 cells per inch. The resolution is held at 1, and
    // the field is rewritten to the 300 in that this gives.
    page.widthField()->setText(QStringLiteral("700"));
    emit page.widthField()->editingFinished();
    EXPECT_EQ(page.pattern().body->resolution, 1);
    EXPECT_EQ(page.widthField()->text(), QStringLiteral("300.000"));
}

TEST(LayerSourcePage, PicturesLayersAndTheSuggestionNote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bands.png"));
    QImage picture(200, 100, QImage::Format_RGB32);
    // A ramp from black at the left to grey level 199 at the right, so the layers have a steady
    // range of tones to divide.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            picture.setPixel(x, y, qRgb(x, x, x));
    ASSERT_TRUE(picture.save(path));
    LayerSourcePage page;
    ASSERT_TRUE(page.loadImageFile(path));
    EXPECT_FALSE(page.separationGroup()->isHidden());
    EXPECT_DOUBLE_EQ(page.reliefIn(), 0.5) << "4 layers of 0.125 in";
    EXPECT_EQ(page.suggestedLayers(), 4);
    page.widthField()->setText(QStringLiteral("7"));
    emit page.widthField()->editingFinished();
    // A new layer count works the picture out again, which must not bring back the width it had on
    // loading.
    page.layersBox()->setValue(5);
    EXPECT_EQ(page.widthField()->text(), QStringLiteral("7.000")) << "the width survives option changes";

    // A library pattern has no picture behind it, so the separation options go away and the
    // suggestion returns to 0.
    page.useLibraryPattern(flat(50, 50));
    EXPECT_TRUE(page.separationGroup()->isHidden());
    EXPECT_EQ(page.suggestedLayers(), 0);

    // A failed load must leave the very same body in place, not just a pattern of equal size.
    const Pattern before = page.pattern();
    EXPECT_FALSE(page.loadImageFile(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(page.pattern().body, before.body);

    // The two values bracket the limit: 0.25 leaves the reason as it is, while 0.2 adds the note.
    EXPECT_EQ(LayerSourcePage::hintFor(QStringLiteral("why"), 0.25), QStringLiteral("why"));
    EXPECT_EQ(LayerSourcePage::hintFor(QStringLiteral("why"), 0.2),
              QStringLiteral("why  This one is close -- check it looks right."));
}

TEST(LayerSourcePage, AnUnreadableChosenImageWarnsAndChangesNothing)
{
    // Stands ready before chooseImage asks. The first prompt is the file choice, answered with the
    // bad file, and the second is the warning.
    ScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nothing");
    // Closed before the page reads it, so that the bytes are on disk and not in the buffer.
    file.close();
    LayerSourcePage page;
    page.presetPattern(flat(100, 100), QStringLiteral("p"));
    prompts.answer(bad);
    page.chooseImage();
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].title, QStringLiteral("Layer Slicer"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("That image could not be read."));
    EXPECT_TRUE(page.separationGroup()->isHidden());
    EXPECT_EQ(page.pattern().width(), 100);
}

TEST(LayerSliceWizard, NextSkipsTheElementsPageAtEvenHeights)
{
    LayerSliceWizard wizard;
    wizard.presetPattern(flat(100, 100), QStringLiteral("p"));
    // A QWizard has no current page until it is started, and nextId is asked from the current
    // page.
    wizard.restart();
    wizard.sourcePage()->evenButton()->setChecked(true);
    EXPECT_EQ(wizard.nextId(), wizard.sliceId());
    wizard.sourcePage()->elementsButton()->setChecked(true);
    EXPECT_EQ(wizard.nextId(), wizard.elementsId());
}

// Follows one table through its life: filled, a role set by hand, a size edit that overrides the
// hand, a rename and a clear. The steps build on each other, so their order matters.
TEST(LayerElementsPage, TableRolesAndSizes)
{
    LayerSourcePage source;
    source.presetPattern(flat(600, 100), QStringLiteral("p")); // 6 in wide
    LayerElementsPage page(&source);
    page.initializePage();
    EXPECT_EQ(page.widthField()->text(), QStringLiteral("6"));
    EXPECT_TRUE(page.summaryLabel()->text().isEmpty());
    EXPECT_TRUE(page.overlayLabel()->pixmap().isNull());

    QImage mask(60, 10, QImage::Format_Grayscale8);
    mask.fill(0);
    QList<LayerElement> elements;
    // Three bars 10, 13 and 16 pixels wide, starting at x 0, 20 and 40. The mask is 60 pixels
    // across a 6 in design, so they measure 1.0, 1.3 and 1.6 in.
    for (int i = 0; i < 3; ++i) {
        LayerElement e = element(i, 0, QStringLiteral("piece %1").arg(i + 1));
        QImage m = mask.copy();
        for (int y = 0; y < 10; ++y)
            for (int x = i * 20; x < i * 20 + 10 + i * 3; ++x)
                m.scanLine(y)[x] = 255;
        e.mask = m;
        elements.append(e);
    }
    page.setElements(elements, QImage(60, 10, QImage::Format_RGB32));
    ASSERT_EQ(page.table()->rowCount(), 3);
    // All three elements came in with stack order 0, yet the rows read bottom, 2 and 3: the page
    // gives them an order of its own.
    EXPECT_EQ(page.table()->item(0, 0)->text(), QStringLiteral("bottom"));
    EXPECT_EQ(page.table()->item(1, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(page.table()->item(2, 0)->text(), QStringLiteral("3"));

    auto* role = qobject_cast<QComboBox*>(page.table()->cellWidget(0, 5));
    ASSERT_TRUE(role);
    // The combo box carries the element's id, since a row number need not match it. The id also
    // serves as index into elements(), which works here because the ids are 0 to 2 in list order.
    const int id = role->property("elementId").toInt();
    const LayerElement::Role before = page.elements()[id].role;
    // Picks the entry that is already current (1 for Engrave, 0 otherwise). QComboBox sends no
    // change signal for that, so the element must not count as set by hand.
    role->setCurrentIndex(before == LayerElement::Engrave ? 1 : 0);
    EXPECT_NE(page.elements()[id].reason, QStringLiteral("set by hand (a size change will re-decide it)"));
    // Fetched again rather than reused, so the test doesn't depend on the table keeping its cell
    // widgets. This time the other entry is chosen, which is a real change.
    role = qobject_cast<QComboBox*>(page.table()->cellWidget(0, 5));
    role->setCurrentIndex(before == LayerElement::Engrave ? 0 : 1);
    EXPECT_EQ(page.elements()[id].reason, QStringLiteral("set by hand (a size change will re-decide it)"));

    // A size edit judges again; 0 keeps the old rule.
    page.featureField()->setText(QStringLiteral("0"));
    // textEdited comes only from typing, not from setText, so it is sent by hand. The 0 is not
    // taken over: the smallest feature stays at 0.125, but the roles are still judged anew and the
    // mark of the hand is lost.
    emit page.featureField()->textEdited(QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(page.spec().minFeature, 0.125);
    EXPECT_NE(page.elements()[id].reason, QStringLiteral("set by hand (a size change will re-decide it)"));

    // A rename reaches the slice page's rows.
    page.table()->item(0, 1)->setText(QStringLiteral("wing"));
    // The name cell keeps the element's id under Qt::UserRole, which leads from the row back to
    // the element.
    const int renamed = page.table()->item(0, 1)->data(Qt::UserRole).toInt();
    EXPECT_EQ(page.elements()[renamed].name, QStringLiteral("wing"));

    page.clearElements();
    EXPECT_EQ(page.summaryLabel()->text(), QStringLiteral("No elements. The design will be sliced as one piece."));
    EXPECT_EQ(page.table()->rowCount(), 0);

    // Without a pattern there is no size to take over, and the field falls back to 12.
    LayerSourcePage none;
    LayerElementsPage unsized(&none);
    unsized.initializePage();
    EXPECT_EQ(unsized.widthField()->text(), QStringLiteral("12"));
}

// Per-element slicing with an empty element list falls back to even heights. A thickness of 0
// falls back to 0.125 in, so three layers stack to 0.375 in.
TEST(LayerSlicePage, EvenHeightsRowsAndSummary)
{
    LayerSourcePage source;
    source.presetPattern(islands(), QStringLiteral("islands"));
    source.elementsButton()->setChecked(true); // per element, but no elements
    LayerElementsPage elements(&source);
    LayerSlicePage page(&source, &elements);
    page.countField()->setText(QStringLiteral("3"));
    page.thicknessField()->setText(QStringLiteral("0"));
    page.recalculate();
    EXPECT_DOUBLE_EQ(page.spec().thickness, 0.125);
    ASSERT_EQ(page.slices().size(), 3);
    // One layer of the three is the two islands.
    QList<int> pieces;
    for (int i = 0; i < 3; ++i) {
        const int n = page.slices()[i].pieces;
        pieces.append(n);
        EXPECT_EQ(page.partsList()->item(i)->text(),
                  n > 1 ? QStringLiteral("Layer %1  -  %2 pieces").arg(i + 1).arg(n) : QStringLiteral("Layer %1").arg(i + 1));
    }
    // Sorted so that the check doesn't depend on which slice holds the two islands; the sum of 4
    // is the piece count in the summary.
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(pieces, (QList<int>{1, 1, 2}));
    EXPECT_EQ(page.summaryLabel()->text(),
              QStringLiteral("3 layers, 4 pieces, 0.375 in tall stacked.  Some layers are split into separate islands "
                             "that have to be placed individually."));
    // An edit only marks the shown result as out of date; the slices are worked out again, and the
    // note removed, by recalculate.
    page.settingsEdited();
    EXPECT_TRUE(page.summaryLabel()->text().endsWith(QStringLiteral("  (settings changed - press Recalculate)")));
    page.recalculate();
    EXPECT_FALSE(page.summaryLabel()->text().contains(QStringLiteral("settings changed")));
    EXPECT_TRUE(page.isComplete());
}

// The picture was separated into 5 layers, so that count wins over the 3 typed on the slice page,
// and the relief is 5 * 0.125 = 0.625 in.
TEST(LayerSlicePage, APictureSlicesIntoItsOwnLayerCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ramp.png"));
    QImage picture(200, 100, QImage::Format_RGB32);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            picture.setPixel(x, y, qRgb(x, x, x));
    ASSERT_TRUE(picture.save(path));
    LayerSourcePage source;
    ASSERT_TRUE(source.loadImageFile(path));
    source.layersBox()->setValue(5);
    source.evenButton()->setChecked(true);
    LayerElementsPage elements(&source);
    LayerSlicePage page(&source, &elements);
    page.countField()->setText(QStringLiteral("3"));
    page.recalculate();
    EXPECT_EQ(page.spec().count, 5);
    EXPECT_DOUBLE_EQ(source.reliefIn(), 5 * 0.125);
}

TEST(LayerLayoutPage, ShelfPacking)
{
    ScriptedPrompts prompts;
    LayerLayoutPage page(nullptr);
    auto part = [](double w, double h, int layer) {
        LayoutPart p;
        p.layer = layer;
        p.pieces = 1;
        p.width = w;
        p.height = h;
        return p;
    };
    // Two 6 in parts don't fit side by side on the 12 in sheet, so each one opens a shelf. With a
    // margin of 0.25 and a gap of 0.15 the shelves start at 0.25, then 0.25 + 5 + 0.15 = 5.4, then
    // 5.4 + 4 + 0.15 = 9.55.
    page.setParts({part(6, 5, 1), part(6, 4, 2), part(6, 3, 3)});
    page.autoArrange();
    const QList<LayoutPart>& parts = page.parts();
    EXPECT_NEAR(parts[0].x, 0.25, 1e-9);
    EXPECT_NEAR(parts[0].y, 0.25, 1e-9);
    EXPECT_NEAR(parts[1].y, 5.4, 1e-9);
    EXPECT_NEAR(parts[2].y, 9.55, 1e-9);
    EXPECT_EQ(parts[2].sheet, 0);

    page.setParts({part(11.5, 2, 1), part(11.6, 2, 2)});
    LayoutPart two = part(3, 2, 3);
    two.pieces = 2;
    // The margins on both sides leave 12 - 2 * 0.25 = 11.5 in, so the first part just fits and the
    // 11.6 in one does not. A part left off has sheet -1, and packing goes on with the next one.
    page.setParts({part(11.5, 2, 1), part(11.6, 2, 2), two});
    page.autoArrange();
    EXPECT_EQ(page.parts()[0].sheet, 0);
    EXPECT_EQ(page.parts()[1].sheet, -1);
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("1 part(s) are larger than the work piece and were left off. "
                                                        "Use a bigger sheet, or go back and reduce the finished size."));
    EXPECT_EQ(page.partList()->item(1)->text(), QStringLiteral("Layer 2  -  not placed"));
    // Sheets are counted from 0 in the data and from 1 in the list.
    EXPECT_EQ(page.partList()->item(2)->text(), QStringLiteral("Layer 3  (2 pieces)  -  sheet 1"));

    // Zero and text that is no number are both turned down, and the width returns to 12.
    for (const char* typed : {"0", "wood"}) {
        page.widthField()->setText(QLatin1String(typed));
        page.sheetSettingsEdited();
        EXPECT_DOUBLE_EQ(page.sheetWidth(), 12) << typed;
    }
    // The board record's limit at 512 units per inch (no reference board).
    page.widthField()->setText(QStringLiteral("1000"));
    page.sheetSettingsEdited();
    // The limit is 200000 units, which at 512 per inch is 390.625 in, so the typed 1000 is cut
    // down to that.
    EXPECT_NEAR(page.sheetWidth(), 200000 / 512.0, 1e-9);
}

namespace {

// Registers itself as the render service for as long as it lives, and takes itself out again when
// destroyed.
class SheetRender : public NullRenderService {
public:
    SheetRender() { setInstance(this); }
    ~SheetRender() override { setInstance(nullptr); }
};

// As a member, the render service is there before a test body runs and is gone before the
// FilesTest part is destroyed.
class SheetBoards : public FilesTest {
protected:
    SheetRender m_render;
};

} // namespace

TEST_F(SheetBoards, OneBoardPerUsedSheetWithItsCutOuts)
{
    MainForm& form = build();
    // 6144 units at 512 per inch are 12 in, and a depth of 64 is 0.125 in. Declared before the
    // wizard, which is handed its address, so that it outlives it.
    Board reference(512, 6144, 6144, 64, Board::Inches, QString(), false, false, false, false);
    reference.laserMaterial().name = QStringLiteral("Birch ply");
    reference.laserMaterial().kerf = 0.008f;

    LayerSliceWizard wizard;
    wizard.setReferenceBoard(&reference);
    // Two discs on a base: slices of 1 and 2 pieces.
    wizard.presetPattern(relief(200, 100, [](int x, int y) {
                             // Within 30 cells of the centre, as 30 * 30 = 900. The centres are
                             // 100 cells apart, so the discs never touch. The base at 400 stays
                             // below half of 1000, which leaves the upper of two even slices with
                             // the discs alone.
                             const auto inside = [&](int cx) { return (x - cx) * (x - cx) + (y - 50) * (y - 50) < 900; };
                             return inside(50) || inside(150) ? 1000 : 400;
                         }),
                         QStringLiteral("discs"));
    wizard.sourcePage()->evenButton()->setChecked(true);
    wizard.slicePage()->countField()->setText(QStringLiteral("2"));
    wizard.slicePage()->recalculate();
    ASSERT_EQ(wizard.slicePage()->slices().size(), 2);
    LayerLayoutPage* layout = wizard.layoutPage();
    // Called by hand because the wizard isn't walked page by page. It comes after recalculate, so
    // that there are slices to turn into parts.
    layout->initializePage();
    EXPECT_TRUE(layout->summaryLabel()->text().contains(QStringLiteral("Kerf 0.008 in compensated.")));
    ASSERT_EQ(layout->parts().size(), 2);
    // The plate is 200 cells at 100 per inch, exactly 2 in, so any growth shows as more than 2.0.
    EXPECT_GT(layout->parts()[0].width, 2.0) << "the base plate grown by the kerf";

    layout->addSheet();
    EXPECT_EQ(layout->currentSheet(), 1);
    layout->partSelected(0);
    EXPECT_EQ(layout->currentSheet(), 0) << "a part on another sheet switches the view";

    const int tabsBefore = tabs();
    EXPECT_EQ(wizard.createBoards(), 1) << "the added empty sheet makes no board";
    ASSERT_EQ(tabs(), tabsBefore + 1);
    // The new board's tab is the last one.
    auto* area = static_cast<ViewArea*>(form.documentTabs().tabWidget()->widget(tabs() - 1));
    Board* sheet = qobject_cast<BoardWin*>(area->child())->board();
    // The sheet is 12 by 24 in at the reference's 512 units per inch: 6144 by 12288.
    EXPECT_EQ(sheet->faceWidthUnits(0), 6144);
    EXPECT_EQ(sheet->faceHeightUnits(0), 12288);
    EXPECT_EQ(sheet->faceDepthUnits(0), 64);
    EXPECT_EQ(sheet->filePath(), QStringLiteral("LayerSlicer_Sheet1"));
    int cutOuts = 0;
    for (CarvingNode* node : sheet->rootList(Board::Face0))
        if (auto* carving = dynamic_cast<Carving*>(node); carving && carving->cutOut)
            ++cutOuts;
    // Summed over all parts, which may be compared with a single board because only one sheet was
    // used.
    int outlines = 0;
    for (const LayoutPart& part : layout->parts())
        outlines += int(part.outlines.size());
    EXPECT_EQ(cutOuts, outlines) << "one cut-out per outline of the placed parts";
    // Keeps the equality above from passing with nothing on either side.
    EXPECT_GE(cutOuts, 2);
}

TEST_F(SheetBoards, AMetricReferenceCountsCentimetres)
{
    build();
    // 50 units per centimetre are 50 * 2.54 = 127 per inch. The limit of 200000 units is then
    // about 1574.8 in, and the 12 in sheet is 12 * 127 = 1524 units wide.
    Board reference(50, 1000, 1000, 10, Board::Metric, QString(), false, false, false, false);
    LayerSliceWizard wizard;
    wizard.setReferenceBoard(&reference);
    wizard.presetPattern(flat(100, 100), QStringLiteral("plate"));
    wizard.slicePage()->countField()->setText(QStringLiteral("1"));
    wizard.slicePage()->recalculate();
    wizard.layoutPage()->initializePage();
    EXPECT_NEAR(wizard.layoutPage()->largestSheetIn(), 200000 / 127.0, 1e-9);
    EXPECT_EQ(wizard.createBoards(), 1);
    auto* area = static_cast<ViewArea*>(m_form->documentTabs().tabWidget()->widget(tabs() - 1));
    Board* sheet = qobject_cast<BoardWin*>(area->child())->board();
    EXPECT_EQ(sheet->faceWidthUnits(0), 1524);
}

TEST_F(SheetBoards, TheEditorsLauncherRunsTheWizard)
{
    build();
    LayerSliceWizard::installLauncher();
    LayerSliceWizardLauncher* launcher = LayerSliceWizardLauncher::instance();
    ASSERT_TRUE(launcher);
    // Handed over before run, since the wizard must already hold the relief when it opens.
    launcher->presetPattern(flat(100, 100), QString());
    Board reference(512, 6144, 6144, 64, Board::Inches, QString(), false, false, false, false);
    // Queued before run, which waits for the dialog's end. The callback gets the open wizard to
    // look at, and the rejection then makes run return false with no boards to create.
    prompts().answer(int(QDialog::Rejected), [](QDialog* dialog) {
        auto* wizard = qobject_cast<LayerSliceWizard*>(dialog);
        ASSERT_TRUE(wizard);
        EXPECT_TRUE(wizard->sourcePage()->isComplete()) << "the preset relief";
    });
    EXPECT_FALSE(launcher->run(nullptr, &reference));
    EXPECT_EQ(launcher->createBoards(), 0);
    // The launcher is shared by the whole process, so it is taken out to keep later tests from
    // finding it.
    LayerSliceWizardLauncher::setInstance(nullptr);
}
