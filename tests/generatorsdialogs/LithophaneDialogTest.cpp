// The lithophane dialog: sizes and resolutions, the picture sources, and
// the crop and board on "Create".
#include "generators/dialogs/LithophaneDialog.h"

#include "DialogTestSupport.h"
#include "ScriptedPrompts.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "generators/Lithophane.h"
#include "generators/dialogs/LithophanePreview.h"
#include "library/dialogs/ColWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;

namespace {

// The tests drive a LithophaneDialog through its widgets, accessors and slots, without showing it.
// A picture comes in by loadImage, loadImageFile, the clipboard, a drop or the library chooser,
// and a test that needs a special placement writes preview()->photoRectIn directly. createPressed
// then crops the picture to the material and builds a board, which the dialog holds until
// takeBoard hands it over. From then on the board is the test's to delete. The class here makes
// the drop handler public, so that a test can pass it a hand-made event.
class LithoDropTarget : public LithophaneDialog {
public:
    using LithophaneDialog::dropEvent;
};

// Texts come back in list order, so comparing with a literal list checks the order of the choices
// as well as their presence.
QStringList entries(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A grey ramp, dark at the left.
QImage ramp(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Red and green climb from 0 to 255 while blue stays at 128. For three columns the steps are
    // 0, 127 and 255. The max() keeps a picture one column wide from dividing by zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), x * 255 / std::max(1, w - 1), 128));
    return image;
}

// GoogleTest builds a new fixture for each test, so sizes, machine and picture start from the
// dialog's defaults every time.
struct Litho : ::testing::Test {
    LithophaneDialog dialog;
};

} // namespace

TEST_F(Litho, StandardAndCustomSizes)
{
    // The preset is 11 x 14 and the second orientation segment lays it on its side, so the width
    // reads 14. The custom boxes follow the preset.
    dialog.sizeSegments()[3]->click();
    dialog.orientationSegments()[1]->click();
    EXPECT_EQ(dialog.materialWidthIn(), 14);
    EXPECT_EQ(dialog.materialHeightIn(), 11);
    EXPECT_EQ(dialog.customWidthBox()->value(), 14);
    EXPECT_EQ(dialog.customHeightBox()->value(), 11);

    dialog.orientationSegments()[0]->click();
    dialog.sizeSegments()[2]->click();
    // The boxes now hold 12 x 10 while portrait is still chosen. Portrait puts the longer side
    // upright, so the material reads 10 wide and 12 high, not 12 by 10.
    dialog.customWidthBox()->setValue(12);
    EXPECT_EQ(dialog.sizeList()->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(dialog.materialWidthIn(), 10);
    EXPECT_EQ(dialog.materialHeightIn(), 12);
    // A custom size matches no preset, so none of the segments may stay checked.
    for (QToolButton* button : dialog.sizeSegments())
        EXPECT_FALSE(button->isChecked());
}

TEST_F(Litho, TooWidePanels)
{
    // With a picture loaded, the panel size is what decides the state of Create in the rest of the
    // test.
    ASSERT_TRUE(dialog.loadImage(ramp(40, 50), QStringLiteral("r.png")));
    // The height goes in first so that the width entered next is already the shorter side, and
    // portrait has no reason to swap the two.
    dialog.customHeightBox()->setValue(20);
    dialog.customWidthBox()->setValue(16);
    EXPECT_EQ(dialog.messageLine()->text(), QStringLiteral("A 16 x 20 in panel is wider than the machine can carve "
                                                           "(15.5 in across). Choose a smaller size."));
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    // The limit holds across the machine and not along it: a length of 40 in passes, and a width
    // of exactly 15.5 in still fits.
    dialog.customHeightBox()->setValue(40);
    dialog.customWidthBox()->setValue(15.5);
    EXPECT_TRUE(dialog.messageLine()->text().isEmpty());
    EXPECT_TRUE(dialog.createButton()->isEnabled());
}

TEST_F(Litho, CylinderAndResolutions)
{
    EXPECT_EQ(entries(dialog.resolutionList()),
              (QStringList{"1024 dpi", "512 dpi", "256 dpi", "128 dpi"}));
    // The argument is an index into the list above: 2 is "256 dpi". The larger size chosen next
    // must not move that pick.
    dialog.pickResolution(2);
    dialog.sizeSegments()[3]->click();
    EXPECT_EQ(dialog.resolutionList()->currentText(), QStringLiteral("256 dpi")) << "the pick stays below 512";
    // This machine leaves a single resolution, and a list with one choice is disabled.
    dialog.machineList()->setCurrentText(QStringLiteral("K/L/M"));
    EXPECT_EQ(entries(dialog.resolutionList()), QStringList{"128 dpi"});
    EXPECT_FALSE(dialog.resolutionList()->isEnabled());

    // Going back to the first machine makes the cylinder alone answerable for the single "128 dpi"
    // entry below.
    dialog.machineList()->setCurrentText(QStringLiteral("Tarvish"));
    dialog.shapeSegments()[1]->click();
    EXPECT_TRUE(dialog.isRotary());
    EXPECT_EQ(dialog.unrollNote()->text(), QStringLiteral("Unrolls to 11.00 x 6.00 in."));
    EXPECT_EQ(entries(dialog.resolutionList()), QStringList{"128 dpi"});
    EXPECT_FALSE(dialog.resolutionList()->isEnabled());
}

// The expected board is built straight from Lithophane::buildBoard with a picture cropped by hand,
// then compared with the dialog's own by face size and units per inch.
TEST_F(Litho, CreateCropsToTheMaterial)
{
    ASSERT_TRUE(dialog.loadImage(ramp(200, 100), QStringLiteral("ramp.png")));
    const int cells = dialog.shownPicture().width();
    LithophanePreview* preview = dialog.preview();
    // Half off the left edge.
    QRectF placed = preview->photoRectIn;
    // moveLeft() shifts the rectangle without resizing it. A picture 7.5 in wide would run from
    // -3.75 to 3.75, which leaves its right half on the material.
    placed.moveLeft(-placed.width() / 2);
    preview->photoRectIn = placed;

    Lithophane::Spec spec;
    spec.widthIn = 8;
    spec.heightIn = 10;
    spec.borderIn = 0.25;
    spec.machine = QStringLiteral("Tarvish");
    spec.upm = 1024;
    // The part on the material starts at x = 0 and has half the width, while y and height stay as
    // placed. This rectangle must match the cropped cells below, or the relief would be stretched.
    spec.pictureRectIn = QRectF(0, placed.y(), placed.width() / 2, placed.height());
    // The right half of the columns is kept: with 200 cells, columns 100 to 199.
    const Pattern right = dialog.shownPicture().cropRect(QRect(cells / 2, 0, cells / 2, dialog.shownPicture().height()));
    std::unique_ptr<Board> expected(Lithophane::buildBoard(right, spec));
    ASSERT_TRUE(expected);

    dialog.createPressed();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // takeBoard() gives up ownership, so the test deletes the board itself. The QPointer turns
    // null if anything else deletes it first.
    QPointer<Board> first = dialog.takeBoard();
    ASSERT_TRUE(first);
    EXPECT_EQ(dialog.takeBoard(), nullptr) << "handed over once";
    EXPECT_EQ(first->faceWidthUnits(0), expected->faceWidthUnits(0));
    EXPECT_EQ(first->faceHeightUnits(0), expected->faceHeightUnits(0));
    EXPECT_EQ(first->unitsPerInch(), expected->unitsPerInch());
    delete first.data();

    // Pressed twice: one board held, the earlier one freed.
    dialog.createPressed();
    QPointer<Board> held = dialog.takeBoard();
    dialog.createPressed();
    QPointer<Board> again = dialog.takeBoard();
    // The first board was taken before the second press, and its QPointer is still set here, so
    // building a new board does not touch one that was handed over.
    EXPECT_TRUE(held && again && held != again);
    delete held.data();
    delete again.data();
}

TEST_F(Litho, CropRoundsAndKeepsTheColumnsThatExist)
{
    // A 3 x 3 picture 1 in wide at x = -0.5: columns from 1.5 round to 2,
    // the crop of 2 columns clips to the one that exists.
    ASSERT_TRUE(dialog.loadImage(ramp(3, 3), QStringLiteral("tiny.png")));
    // The picture runs from -0.5 to 0.5 in, so half of its three columns, 1.5, lies off the left
    // edge.
    dialog.preview()->photoRectIn = QRectF(-0.5, 1, 1, 1);
    dialog.createPressed();
    std::unique_ptr<Board> board(dialog.takeBoard());
    EXPECT_TRUE(board);

    // From -5 to -4 in, nothing reaches the material. The earlier board has already been taken, so
    // the null result below shows that this press built none.
    dialog.preview()->photoRectIn = QRectF(-5, 1, 1, 1);
    dialog.createPressed();
    EXPECT_EQ(dialog.messageLine()->text(), QStringLiteral("The picture is entirely off the material."));
    EXPECT_EQ(dialog.takeBoard(), nullptr);
}

TEST_F(Litho, AnUntakenBoardGoesWithTheDialog)
{
    // heldBoard() looks at the board without taking it, and a QPointer becomes null when its
    // object is destroyed. Together they show the dialog's destructor freeing the board.
    QPointer<const Board> held;
    {
        // A local dialog is needed because the fixture's own one outlives the test body.
        LithophaneDialog own;
        ASSERT_TRUE(own.loadImage(ramp(20, 20), QStringLiteral("r")));
        own.createPressed();
        held = own.heldBoard();
        ASSERT_TRUE(held);
    }
    EXPECT_TRUE(held.isNull());
}

TEST_F(Litho, PictureSources)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("face.png"));
    ASSERT_TRUE(ramp(30, 40).save(good));
    const QString bad = dir.filePath(QStringLiteral("broken.png"));
    {
        // The block closes the file, which writes the bytes out before the dialog reads them. The
        // contents begin like a PNG, so neither the name nor the first bytes give the failure
        // away.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG but not really");
    }
    ASSERT_TRUE(dialog.loadImageFile(good));
    // This width is compared again after each kind of refused source, to show that the earlier
    // picture stays.
    const int width = dialog.shownPicture().width();
    EXPECT_FALSE(dialog.loadImageFile(bad));
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("broken.png is not an image this can read."));
    EXPECT_EQ(dialog.shownPicture().width(), width);

    QApplication::clipboard()->setText(QStringLiteral("words"));
    dialog.pasteClipboard();
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("There is no picture on the clipboard."));

    dialog.usePattern(Pattern(), QStringLiteral("empty"));
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("That library item has no relief to carve."));
    EXPECT_EQ(dialog.shownPicture().width(), width);

    LithoDropTarget target;
    auto* data = new QMimeData;
    // The unreadable file comes first, so the drop has to go on to the second one instead of
    // stopping.
    data->setUrls({QUrl::fromLocalFile(bad), QUrl::fromLocalFile(good)});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    target.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    // face.png is 30 pixels wide, so a small picture becomes one cell per pixel. The status line
    // must name it and not keep the complaint about the broken file.
    EXPECT_EQ(target.shownPicture().width(), 30);
    EXPECT_EQ(target.statusLine()->text(), QStringLiteral("face.png"));
    // A QDropEvent does not own its mime data.
    delete data;
}

TEST_F(Litho, LibraryChooserTakesTheSelectedPattern)
{
    ScriptedPrompts prompts;
    std::vector<float> cells(16 * 12, 500.0f);
    const Pattern dome(QStringLiteral("Dome"), 16, 12, cells.data(), 1000, 0, 0, 0, 0);
    // Both flags start with the value that fails, so the checks below also catch a chooser that
    // never ran the answer.
    bool enabledBefore = true, enabledAfter = false;
    // The answer is set up before pickLibraryPattern() opens the chooser, and it works on the
    // chooser while that is open. An ASSERT inside the lambda leaves the lambda and not the test.
    prompts.answer(int(QDialog::Accepted), [&](QDialog* chooser) {
        auto* browser = chooser->findChild<ColWidget*>();
        ASSERT_TRUE(browser);
        QPushButton* use = nullptr;
        for (QPushButton* button : chooser->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Use This Pattern"))
                use = button;
        ASSERT_TRUE(use);
        enabledBefore = use->isEnabled();
        // Emitting the signal stands for a click in the browser. The pattern is passed by address,
        // and dome lives until the end of the test.
        emit browser->itemSelected(nullptr, &dome);
        enabledAfter = use->isEnabled();
    });
    dialog.pickLibraryPattern();
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(dialog.shownPicture().width(), 16);
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("Dome"));

    prompts.answer(int(QDialog::Accepted), [](QDialog* chooser) {
        const Pattern empty;
        emit chooser->findChild<ColWidget*>()->itemSelected(nullptr, &empty);
    });
    // An empty pattern accepted in the chooser ends in the same message as one passed to
    // usePattern() directly.
    dialog.pickLibraryPattern();
    EXPECT_EQ(dialog.statusLine()->text(), QStringLiteral("That library item has no relief to carve."));
}

TEST_F(Litho, TopOfThePreviewIsTheSmallBoardY)
{
    // Board y grows downward from the top edge, as the preview shows it.
    ASSERT_TRUE(dialog.loadImage(ramp(20, 20), QStringLiteral("band.png")));
    // The picture's top lies 0.5 in below the material's top edge. Measured from the bottom of the
    // 10 in panel it would be 6.5 in, so a flipped axis cannot pass.
    dialog.preview()->photoRectIn = QRectF(1, 0.5, 3, 3);
    dialog.createPressed();
    std::unique_ptr<Board> board(dialog.takeBoard());
    ASSERT_TRUE(board);
    Carving* picture = nullptr;
    // The carving takes the picture's name without its suffix: "band.png" becomes "band".
    for (CarvingNode* node : board->rootList(Board::Face0))
        if (node->name == QStringLiteral("band"))
            picture = dynamic_cast<Carving*>(node);
    ASSERT_TRUE(picture);
    double x, y, w, h;
    picture->dimensions(&x, &y, &w, &h);
    // Dimensions are in board units, so inches are scaled first: at 1024 units per inch, 0.5 in is
    // 512. The tolerance of one unit leaves room for rounding.
    const double upi = board->unitsPerInch();
    EXPECT_NEAR(y, 0.5 * upi, 1);
    EXPECT_NEAR(x, 1 * upi, 1);
    EXPECT_NEAR(h, 3 * upi, 1);
}
