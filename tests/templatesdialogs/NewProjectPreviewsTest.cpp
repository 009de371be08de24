// The new-project previews painted into images and sampled: the blank of
// the new-board form to scale, the tiled panel's boards, the rail rows, and
// the number texts.
#include "templates/dialogs/BlankPreview.h"
#include "templates/dialogs/NewProjectPaint.h"
#include "templates/dialogs/RailDelegate.h"
#include "templates/dialogs/TiledPreview.h"

#include "board/Board.h"
#include "mainwindow/NewDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Paints the new-project preview widgets into images and checks single pixels against places
// worked out by hand. A Blank fills a real new-project form, the preview is given that form, and
// paint turns the widget into an image that rowsOf and greyAt sample. The colours here have to
// equal what the previews draw, since they are compared exactly. The tiled preview takes a board
// and a rotate button instead of a form, and the last test checks number texts and rail row sizes
// without painting.
const QColor ground(0x12, 0x10, 0x0F);
const QColor edge(0x8A, 0x4E, 0x17);
const QColor frame(0x41, 0x40, 0x42);

// The image has the widget's own size, so one image pixel is one widget pixel and the tests can
// use widget coordinates. The resize comes first because render draws the widget at its present
// size; no window has to be shown.
QImage paint(QWidget& w, QSize size)
{
    w.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    w.render(&image);
    return image;
}

// Owns the form whose address the preview is given, so a Blank must be declared before the preview
// that reads it.
struct Blank {
    Blank(int tab, const char* a, const char* b, const char* t = "")
        : form(nullptr, nullptr, true)
    {
        const NewDialog::Form& f = form.form();
        f.tabWidget->setCurrentIndex(tab);
        // Indexed by the tab, so the rows have to follow the tab indexes 0 to 2. A null third
        // entry means the tab has no third field, and t is then ignored.
        QLineEdit* edits[3][3] = {{f.widthBox, f.heightBox, f.depthBox},
                                  {f.lengthBox, f.diameterBox, nullptr},
                                  {f.fourthAxisLengthLineEdit, f.fourthAxisDiameterLineEdit, nullptr}};
        edits[tab][0]->setText(QString::fromLatin1(a));
        edits[tab][1]->setText(QString::fromLatin1(b));
        if (edits[tab][2])
            edits[tab][2]->setText(QString::fromLatin1(t));
    }
    NewDialog form;
};

// The rows of column x whose pixel has the colour.
int rowsOf(const QImage& image, int x, const QColor& colour)
{
    // Rows blended by antialiasing at a border don't match exactly and aren't counted, so the
    // callers allow one row of difference.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

bool greyAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    // Grey means neighbouring channels less than 12 apart and a red above 0x40, which the ground
    // with 0x12 fails. The brown edge fails too, as its red and green are 60 apart.
    return c.red() > 0x40 && qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12;
}

TEST(NewProjectPreviews, AFlatBoardToScale)
{
    Blank blank(NewDialog::BoardTabIndex, "12", "8", "0.75");
    BlankPreview preview(&blank.form, frame);
    const QImage image = paint(preview, QSize(520, 420));
    // s = min(410 / 12, 310 / 8.75): the face from (40, 45.5), 410 x 273.3,
    // the edge 25.6 under it.
    EXPECT_EQ(image.pixelColor(39, 150), ground);
    EXPECT_NE(image.pixelColor(41, 150), ground);
    EXPECT_NE(image.pixelColor(448, 150), ground);
    EXPECT_EQ(image.pixelColor(451, 150), ground);
    EXPECT_EQ(image.pixelColor(200, 44), ground);
    EXPECT_NE(image.pixelColor(200, 47), ground);
    EXPECT_NEAR(rowsOf(image, 200, edge), 25, 1);
    EXPECT_EQ(image.pixelColor(100, 0), frame);
}

TEST(NewProjectPreviews, TheEdgeStaysBetween3And40Pixels)
{
    // At the scale that fits a 12 x 8 face, 0.001 in would be about 0.03 px and 30 in about 245
    // px, so the two cases lie beyond either limit.
    for (const auto& [thickness, rows] : {std::pair{"0.001", 3}, std::pair{"30", 40}}) {
        Blank blank(NewDialog::BoardTabIndex, "12", "8", thickness);
        BlankPreview preview(&blank.form, frame);
        const QImage image = paint(preview, QSize(520, 420));
        // Column 245 is midway between x 40 and 450, so it still meets the blank when a thick
        // board lowers the scale and narrows the face.
        EXPECT_NEAR(rowsOf(image, 245, edge), rows, 1) << thickness;
    }
}

TEST(NewProjectPreviews, TheFourthAxisDimensionClearsTheShaft)
{
    // 12 x 4: s = 410 / 12, the blank from x 40 to 450.
    for (const auto& [tab, x] : {std::pair{int(NewDialog::FourthAxisTabIndex), 480},
                                 std::pair{int(NewDialog::RotaryTabIndex), 466}}) {
        Blank blank(tab, "12", "4");
        BlankPreview preview(&blank.form, frame);
        const QImage image = paint(preview, QSize(520, 420));
        // The end tick at the blank's top, 5 px either side of the line.
        const double y0 = 155 + 40 - (4 * 410.0 / 12) / 2;
        // y0 is 195 - 68.3 = 126.7, so the tick may land on row 126 or 127. Sampling at x + 3 hits
        // the tick but misses the upright line.
        EXPECT_TRUE(greyAt(image, x + 3, int(y0)) || greyAt(image, x + 3, int(y0) + 1)) << tab;
        // The other tab's place must be empty. The ticks span 461 to 471 and 475 to 485, so
        // samples at 469 and 483 can't take one for the other.
        const int other = tab == NewDialog::RotaryTabIndex ? 480 : 466;
        EXPECT_FALSE(greyAt(image, other + 3, int(y0)) || greyAt(image, other + 3, int(y0) + 1)) << tab;
    }
}

TEST(NewProjectPreviews, EmptySizesAskForOne)
{
    Blank blank(NewDialog::BoardTabIndex, "", "8", "0.75");
    BlankPreview preview(&blank.form, frame);
    const QImage image = paint(preview, QSize(520, 420));
    // Wood shows as strong red with little blue; a 7 px grid finds a face without reading every
    // pixel.
    int wood = 0;
    for (int y = 30; y < 420; y += 7)
        for (int x = 2; x < 518; x += 7)
            wood += image.pixelColor(x, y).red() > 0x90 && image.pixelColor(x, y).blue() < 0x60 ? 1 : 0;
    EXPECT_EQ(wood, 0);
    // Row 210 is half the height, where the request text runs. One grey pixel is enough, so
    // wording and font don't matter.
    int ink = 0;
    for (int x = 100; x < 420; ++x)
        ink += greyAt(image, x, 210) ? 1 : 0;
    EXPECT_GT(ink, 0);

    // The preview takes the address of a board pointer, so the place can exist while holding no
    // board.
    Board* none = nullptr;
    TiledPreview tiled(&none, nullptr, frame);
    const QImage empty = paint(tiled, QSize(400, 260));
    ink = 0;
    for (int x = 60; x < 340; ++x)
        ink += greyAt(empty, x, 130) ? 1 : 0;
    EXPECT_GT(ink, 0);
}

TEST(NewProjectPreviews, ABoardWiderThanTheMachineIsOutlined)
{
    auto board = std::make_unique<Board>(128, 40 * 128, 24 * 128, 96, Board::Inches, QString(), false, false, false,
                                         false);
    board->tiled = true;
    board->tileSupport = 0;
    // The two pieces make up the 24 in side. The 16 in one is too wide, as two of 12 in draw no
    // outline further down.
    board->tileLengths = {16 * 128, 8 * 128};
    board->tileLayoutValid = false;
    Board* slot = board.get();
    QToolButton rotate;
    rotate.setCheckable(true);
    TiledPreview preview(&slot, &rotate, frame);
    // Counts pixels over the whole image, not rows.
    auto blueRows = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == NewProjectPaint::overWideColour ? 1 : 0;
        return n;
    };
    const QImage rows = paint(preview, QSize(520, 420));
    EXPECT_GT(blueRows(rows), 100);
    rotate.setChecked(true);
    const QImage columns = paint(preview, QSize(520, 420));
    EXPECT_GT(blueRows(columns), 100);
    EXPECT_NE(rows, columns);
    // Within the machine: no outline.
    board->tileLengths = {12 * 128, 12 * 128};
    // Cleared again because the lengths have changed. The button is still checked, so the 12 in
    // pieces are tested in the rotated layout.
    board->tileLayoutValid = false;
    EXPECT_EQ(blueRows(paint(preview, QSize(520, 420))), 0);
}

TEST(NewProjectPreviews, CompactNumbersAndRailRows)
{
    // Zeros after the point are dropped while those of 40 and 100 stay, and a value too small to
    // show becomes a plain 0.
    const std::pair<double, const char*> numbers[] = {{12.5, "12.5"}, {40, "40"}, {0.75, "0.75"}, {100, "100"},
                                                      {0.0001, "0"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(NewProjectPaint::compactNumber(value), QString::fromLatin1(text)) << value;

    RailDelegate rail(Qt::white);
    QStandardItemModel model;
    auto* row = new QStandardItem(QStringLiteral("Blank Board"));
    model.appendRow(row);
    QStyleOptionViewItem option;
    // The option's height of 10 doesn't limit the row: a title alone still gets 48.
    option.rect = QRect(0, 0, 240, 10);
    EXPECT_EQ(rail.sizeHint(option, model.index(0, 0)).height(), 48);
    row->setData(QStringLiteral("A design bigger than your machine can carve in one piece, split into boards that "
                                "you carve one at a time and join."),
                 Qt::UserRole + 1);
    EXPECT_GT(rail.sizeHint(option, model.index(0, 0)).height(), 48);
    option.rect = QRect(0, 0, 100, 10);
    // 160 is a lower limit, so a rail of 100 px doesn't squeeze the row further.
    EXPECT_EQ(rail.sizeHint(option, model.index(0, 0)).width(), 160);
}

} // namespace
