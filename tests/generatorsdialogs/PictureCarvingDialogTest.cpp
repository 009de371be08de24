// The picture-carving dialog: the plaque checks, the picture sent to the
// relief service, the picture sources and an embedding host.
#include "generators/dialogs/PictureCarvingDialog.h"

#include "DialogTestSupport.h"
#include "core/TykSettings.h"
#include "generators/dialogs/PicturePreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Drops reach the dialog's handlers as a real drag's end would.
class PictureDropTarget : public PictureCarvingDialog {
public:
    using PictureCarvingDialog::dragEnterEvent;
    using PictureCarvingDialog::dropEvent;
};

struct PictureDialog : ::testing::Test {
    void SetUp() override
    {
        // The endpoint is set before the dialog exists, because the dialog asks for its balance on
        // creation.
        TykSettings().setValue(QLatin1String(PictureCarvingDialog::EndpointKey), offlineEndpoint());
        dialog = std::make_unique<PictureCarvingDialog>();
        // The dialog is never shown, so no layout pass gives the preview a size.
        dialog->preview()->resize(600, 500);
    }
    void TearDown() override
    {
        // The dialog goes before the settings it may still read. After a test has released it, the
        // reset does nothing.
        dialog.reset();
        TykSettings().clear();
    }
    // isVisible() would be false for everything in a dialog that is not shown. isHidden() reports
    // the label's own state.
    bool warned() const { return !dialog->warningLabel()->isHidden(); }
    bool noted() const { return !dialog->boardNoteBox()->isHidden(); }
    std::unique_ptr<PictureCarvingDialog> dialog;
};

} // namespace

TEST_F(PictureDialog, DefaultsNeedOnlyAPicture)
{
    EXPECT_FALSE(noted());
    EXPECT_FALSE(warned());
    EXPECT_EQ(dialog->resolutionLabel()->text(), QStringLiteral("1024 dpi"));
    EXPECT_EQ(dialog->costLabel()->text(), QStringLiteral("Creating this carving uses 8 AI credits."));
    // The default size and border are carvable, so the missing picture is the one thing that keeps
    // Create disabled.
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    ASSERT_TRUE(dialog->loadImage(solid(60, 80), QStringLiteral("a.png")));
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    const PictureCarving::Spec spec = dialog->spec();
    EXPECT_EQ(spec.widthIn, 8);
    EXPECT_EQ(spec.heightIn, 10);
    EXPECT_EQ(spec.machine, QStringLiteral("Tarvish"));
    EXPECT_EQ(spec.innerShape, PictureCarving::Rectangle);
}

TEST_F(PictureDialog, ResolutionFollowsMachineAndSize)
{
    dialog->machineBox()->setCurrentText(QStringLiteral("K/L/M"));
    EXPECT_EQ(dialog->resolutionLabel()->text(), QStringLiteral("128 dpi"));
    // The machine is set back first, so the drop from 1024 to 512 dpi below comes from the 11 in
    // width alone.
    dialog->machineBox()->setCurrentText(QStringLiteral("Tarvish"));
    dialog->sizeButtons()[3]->click();
    EXPECT_EQ(dialog->plaqueWidthIn(), 11);
    EXPECT_EQ(dialog->resolutionLabel()->text(), QStringLiteral("512 dpi"));
}

TEST_F(PictureDialog, BoardNoteAndWarnings)
{
    dialog->loadImage(solid(60, 80), QStringLiteral("a.png"));
    dialog->sizeButtons()[3]->click();
    dialog->orientationButtons()[1]->click();
    dialog->outerEdgeBox()->setChecked(true);
    EXPECT_TRUE(noted());
    // The plaque is 14 x 11 in, and 0.25 in on both sides adds 0.5 in to each dimension: 14.5 x
    // 11.5.
    EXPECT_EQ(dialog->boardNote()->text(), QStringLiteral("Board: at least 14.5 × 11.5 in, with 0.25 in of support all round."));
    EXPECT_FALSE(warned());
    EXPECT_EQ(dialog->customWidthBox()->value(), 14) << "the preset is written into the custom boxes";

    dialog->outerEdgeBox()->setChecked(false);
    // The height is what runs across the machine here. 15.5 in plus 0.5 in of support makes 16,
    // over the limit, while the width of 14 would need just 14.5. The support now comes from
    // cutting out, as the outer edge is off.
    dialog->customHeightBox()->setValue(15.5);
    dialog->cutOutBox()->setChecked(true);
    EXPECT_TRUE(warned());
    EXPECT_EQ(dialog->warningLabel()->text(),
              QStringLiteral("Too Wide! The board is 16 in across; the machine takes 15.5 in. Turn it to Landscape or "
                             "make it smaller."));
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    // Called directly because a click on a disabled button does nothing. The handler itself has to
    // refuse.
    dialog->createPressed();
    EXPECT_EQ(dialog->result(), 0) << "a plaque that cannot be carved is not accepted";
}

TEST_F(PictureDialog, NoRoomWinsOverTooWide)
{
    // The border counts on both sides: 2 - 2 * 0.75 leaves 0.5 in, which is too little, while 2 -
    // 2 * 0.7 leaves 0.6 in, which is enough. The 2 x 20 plaque breaks both rules, and the missing
    // room is reported.
    struct Case {
        double width, height, border;
        const char* warning; // empty: none
    } cases[] = {
        {2, 2, 0.75, "No Room! The border leaves no room for the picture."},
        {2, 2, 0.7, ""},
        {2, 20, 0.75, "No Room! The border leaves no room for the picture."},
    };
    for (const Case& c : cases) {
        // Each round sets all three boxes, so the outcome does not depend on the case before it.
        dialog->customWidthBox()->setValue(c.width);
        dialog->customHeightBox()->setValue(c.height);
        dialog->borderBox()->setValue(c.border);
        EXPECT_EQ(dialog->warningLabel()->text(), QLatin1String(c.warning)) << c.width << " x " << c.height;
        // The label's visibility must agree with its text: hidden for the case with an empty
        // warning, shown for the others.
        EXPECT_EQ(warned(), *c.warning != 0);
    }
}

TEST_F(PictureDialog, CustomEditClearsTheSizeButtons)
{
    // The dialog starts on the 8 x 10 preset, so there is a checked button to clear.
    ASSERT_TRUE(dialog->sizeButtons()[2]->isChecked());
    dialog->customWidthBox()->setValue(9);
    for (QToolButton* button : dialog->sizeButtons())
        EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(dialog->plaqueWidthIn(), 9);
    dialog->orientationButtons()[1]->click();
    EXPECT_EQ(dialog->plaqueWidthIn(), 9) << "orientation leaves a custom size alone";
    // The orientation clicked while the size was custom is remembered and applies to the next
    // preset.
    dialog->sizeButtons()[1]->click();
    EXPECT_EQ(dialog->plaqueWidthIn(), 7) << "5 x 7 in landscape";
    EXPECT_EQ(dialog->plaqueHeightIn(), 5);
}

TEST_F(PictureDialog, FollowsBoxOnlyForTheOval)
{
    EXPECT_FALSE(dialog->followsBox()->isEnabled());
    // The first shape is the oval. Going back to another shape disables the box but keeps its
    // tick, so the choice is still there when the oval returns.
    dialog->shapeButtons()[0]->click();
    EXPECT_TRUE(dialog->followsBox()->isEnabled());
    dialog->followsBox()->setChecked(true);
    dialog->shapeButtons()[1]->click();
    EXPECT_FALSE(dialog->followsBox()->isEnabled());
    EXPECT_TRUE(dialog->followsBox()->isChecked());
}

TEST(PictureCarvingFormat, Inches)
{
    EXPECT_EQ(PictureCarvingDialog::formatInches(8.000), QStringLiteral("8"));
    EXPECT_EQ(PictureCarvingDialog::formatInches(0.750), QStringLiteral("0.75"));
    EXPECT_EQ(PictureCarvingDialog::formatInches(12.500), QStringLiteral("12.5"));
    // Zeros are trimmed after the decimal point and not before it, so 100 does not shrink to 1.
    EXPECT_EQ(PictureCarvingDialog::formatInches(100), QStringLiteral("100"));
}

TEST_F(PictureDialog, AiImageCoversAreaAndMarginWithoutWhiteSeams)
{
    // The picture has the area's own aspect, so it covers the area exactly:
    // not one white pixel may be left at its edges or in the margin.
    const QRectF area = PictureCarving::pictureRectIn(dialog->spec());
    // 100 pixels per inch carry the area's proportions over into the picture.
    ASSERT_TRUE(dialog->loadImage(solid(int(area.width() * 100), int(area.height() * 100)), QStringLiteral("a")));
    const QImage image = dialog->aiImage();
    ASSERT_FALSE(image.isNull());
    // The longer side of the image sent is 1024 pixels, margin included.
    EXPECT_EQ(std::max(image.width(), image.height()), 1024);
    // The count relies on solid() filling with a colour other than white by default, so any white
    // pixel is uncovered background.
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_EQ(white, 0);
}

TEST_F(PictureDialog, AiImageOfASmallPictureAndAnOval)
{
    ASSERT_TRUE(dialog->loadImage(solid(10, 10, Qt::blue), QStringLiteral("a")));
    const PictureCarving::Spec spec = dialog->spec();
    const QRectF area = PictureCarving::pictureRectIn(spec);
    const double m = PictureCarving::reliefMarginIn(spec);
    // The checks near the image's border below read margin pixels, so they mean something only if
    // there is a margin.
    ASSERT_GT(m, 0);
    // A 1 in picture at the area's top-left corner.
    dialog->preview()->pictureOffset = QPointF(0, 0);
    dialog->preview()->pictureSize = QSizeF(1, 1);
    QImage image = dialog->aiImage();
    // Pixels per inch: the upright image is 1024 high and spans the area plus a margin at both
    // ends. With an area 9.5 in high and a margin of 0.25, k is 102.4 and the area starts at pixel
    // 26.
    const double k = 1024 / (area.height() + 2 * m);
    const int a0 = int(std::lround(m * k));
    EXPECT_EQ(image.pixel(a0 + 5, a0 + 5), qRgb(0, 0, 255)) << "the picture";
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 255, 255)) << "the uncovered area";
    EXPECT_EQ(image.pixel(2, a0 + 5), qRgb(0, 0, 255)) << "the margin repeats the area's edge";
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 255)) << "the corner takes the area's corner";
    // Halfway down, the area's right edge is not covered by the small picture, so the margin there
    // repeats white.
    EXPECT_EQ(image.pixel(image.width() - 2, image.height() / 2), qRgb(255, 255, 255));

    dialog->shapeButtons()[0]->click();
    // The placement is set again after the shape change, so that the picture fills the whole area
    // and any white must come from the oval.
    dialog->preview()->pictureOffset = QPointF(0, 0);
    dialog->preview()->pictureSize = area.size();
    image = dialog->aiImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "outside the oval";
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(0, 0, 255));
}

TEST_F(PictureDialog, AiImageIsNullWithoutPictureOrArea)
{
    EXPECT_TRUE(dialog->aiImage().isNull());
    dialog->loadImage(solid(10, 10), QStringLiteral("a"));
    // A 5 in border on both sides takes 10 in from a width of 8, so no picture area is left
    // although a picture is loaded.
    dialog->borderBox()->setValue(5);
    EXPECT_TRUE(dialog->aiImage().isNull());
}

TEST_F(PictureDialog, UnreadableSourcesKeepThePicture)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(solid(40, 30, Qt::green).save(good));
    const QString bad = dir.filePath(QStringLiteral("notes.png"));
    {
        // The block closes the file, so the text is on disk before it is read. The .png name does
        // not help it.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    ASSERT_TRUE(dialog->loadImageFile(good));
    EXPECT_EQ(dialog->pictureName(), QStringLiteral("good.png"));
    EXPECT_FALSE(dialog->loadImageFile(bad));
    EXPECT_EQ(dialog->hintLabel()->text(), QStringLiteral("notes.png is not an image this can read."));
    EXPECT_EQ(dialog->pictureName(), QStringLiteral("good.png"));
    EXPECT_EQ(dialog->picture().width(), 40);

    QApplication::clipboard()->setText(QStringLiteral("only words"));
    dialog->pasteClipboard();
    EXPECT_EQ(dialog->hintLabel()->text(), QStringLiteral("There is no picture on the clipboard."));
    EXPECT_EQ(dialog->pictureName(), QStringLiteral("good.png"));

    // A picture that loads also clears the hint left by the failed attempts before it.
    QApplication::clipboard()->setImage(solid(20, 20, Qt::blue));
    dialog->pasteClipboard();
    EXPECT_EQ(dialog->pictureName(), QStringLiteral("Pasted picture"));
    EXPECT_TRUE(dialog->hintLabel()->text().isEmpty());

    // Two dropped files, the first unreadable: the second loads.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(bad), QUrl::fromLocalFile(good)});
    PictureDropTarget target;
    // Qt sends a drag-enter before a drop, and the dialog has to accept the first for the second
    // to follow.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    target.dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    target.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(target.pictureName(), QStringLiteral("good.png"));
    // Text alone is no drop.
    QMimeData text;
    text.setText(QStringLiteral("words"));
    QDragEnterEvent words(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    target.dragEnterEvent(&words);
    EXPECT_FALSE(words.isAccepted());
    // The events only point to the mime data, so it is deleted here, after both have been used.
    delete data;
}

// A host as the new-project dialog embeds the page: it hides the page's own
// buttons, mirrors the page's Create on its own and labels it with the cost.
TEST_F(PictureDialog, EmbeddingHostMirrorsCreateAndCost)
{
    QDialog host;
    auto* layout = new QVBoxLayout(&host);
    // From here on the page belongs to the host, which deletes its children. Had the fixture kept
    // its pointer too, the page would be deleted twice.
    PictureCarvingDialog* page = dialog.release();
    // Qt::Widget takes away the dialog's window flag, so the page lies inside the host and does
    // not open as a window.
    page->setParent(&host, Qt::Widget);
    layout->addWidget(page);
    auto* own = new QPushButton(&host);
    layout->addWidget(own);
    QPushButton* create = nullptr;
    auto* box = page->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    int accepting = 0, rejecting = 0;
    // A host finds the buttons by role and not by text, so it depends on there being exactly one
    // to accept and one to reject.
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            ++accepting;
            create = qobject_cast<QPushButton*>(button);
        } else if (box->buttonRole(button) == QDialogButtonBox::RejectRole) {
            ++rejecting;
        }
        button->hide();
    }
    EXPECT_EQ(accepting, 1);
    EXPECT_EQ(rejecting, 1);
    ASSERT_TRUE(create);
    EXPECT_EQ(create->text(), QStringLiteral("Create"));
    // The mirror copies the state at the moment it is called. It is connected to the cost signal
    // alone, so the test calls it by hand at the start and after loading a picture.
    auto mirror = [&] {
        own->setEnabled(create->isEnabled());
        own->setText(QStringLiteral("Create (%1 credits)").arg(page->cost()));
    };
    QObject::connect(page, &PictureCarvingDialog::costChanged, own, mirror);
    mirror();
    EXPECT_FALSE(own->isEnabled());
    page->loadImage(solid(30, 40), QStringLiteral("a"));
    mirror();
    EXPECT_TRUE(own->isEnabled());
    bool accepted = false;
    QObject::connect(page, &QDialog::accepted, &host, [&] { accepted = true; });
    // A hidden button still reacts to click() as long as it is enabled, which lets the host
    // trigger the page's own Create.
    create->click();
    EXPECT_TRUE(accepted);
    // The cost goes from 8 to 12, so costChanged fires and the host's label changes without
    // another call to mirror().
    page->netFinished(QUrl(), {{QStringLiteral("uid"), 3}, {QStringLiteral("cost_3d"), 12}});
    EXPECT_EQ(own->text(), QStringLiteral("Create (12 credits)"));
}
