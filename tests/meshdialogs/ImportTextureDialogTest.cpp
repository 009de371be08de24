// The tracing picture import driven with pictures made here: the natural size
// at 128 pixels per inch, the linked length, width and scale, centimetres,
// values refused, Return, OK waiting for a picture, a picture file that does
// not load, and the driver's texture limits asked of a real context.
#include "MeshDialogsTestSupport.h"

#include "mesh/dialogs/ImportTextureDialog.h"
#include "widgets/ImageEdit.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

// Follows one picture through the dialog's linked values: its pixels at 128 to the inch give the
// natural size, and length, width and scale are then kept in step, whichever of them is typed.
// Results are read from the dialog's public members in inches, even when centimetres are shown.
// Most tests take a 320 by 192 picture, 2.5 by 1.5 in at scale 1, so an expected number can be
// worked out from that. The probe hands a path straight to the file loading and gives back whether
// it succeeded.
struct ImportTextureDialogProbe {
    static bool openImageFile(ImportTextureDialog& d, const QString& path) { return d.openImageFile(path); }
};

namespace {

// Red follows the column and green the row, so neighbouring pixels differ. Both wrap at 256 to
// stay within a channel: column 300 gets red 44.
QImage pictureOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

class TracingImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new dialog for each test, so scale, unit and picture never carry over.
        dialog = std::make_unique<ImportTextureDialog>(nullptr, nullptr, false);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        // Focus moves only within the active window.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void take(int w, int h)
    {
        QImage image = pictureOf(w, h);
        dialog->setImage(image);
    }
    // Emits the signal itself instead of pressing Return, because Return moves the focus in this
    // dialog. The slots run before this returns, so a test can check the values at once.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }

    std::unique_ptr<ImportTextureDialog> dialog;
};

TEST_F(TracingImport, TheLengthSetsTheScaleAndOkMakesTheTextureAndBoardSize)
{
    // Checked before any picture is taken, so that the enabled button two lines on is known to
    // come from the picture.
    EXPECT_FALSE(dialog->okPushButton->isEnabled()) << "no picture yet";
    take(320, 192);
    EXPECT_TRUE(dialog->okPushButton->isEnabled());
    EXPECT_EQ(dialog->widthLineEdit->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dialog->heightLineEdit->text(), QStringLiteral("1.5"));
    EXPECT_EQ(dialog->scaleEdit->text(), QStringLiteral("1"));
    // The natural length is 2.5 in, so 5 makes the scale 2 and the width 1.5 * 2 = 3.
    type(dialog->widthLineEdit, QStringLiteral("5"));
    EXPECT_EQ(dialog->scale, 2);
    EXPECT_EQ(dialog->heightLineEdit->text(), QStringLiteral("3"));
    QTest::mouseClick(dialog->okPushButton, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The picture is enlarged by the scale: 320 * 2 = 640 and 192 * 2 = 384. Neither is a power of
    // two, so this size holds only where the driver takes such textures.
    EXPECT_EQ(dialog->texture.size(), QSize(640, 384)) << "llvmpipe has non-power-of-two textures";
    EXPECT_EQ(dialog->length, 5);
    EXPECT_EQ(dialog->width, 3);
    EXPECT_EQ(dialog->depth, 0.75);
}

TEST_F(TracingImport, CentimetresAreShownAndReadBackInInches)
{
    take(320, 192);
    // Only the lengths are converted: 2.5 * 2.54 = 6.35, 1.5 * 2.54 = 3.81 and 0.75 * 2.54 =
    // 1.905. The scale is a ratio and stays 1.
    dialog->cmRadioButton->click();
    EXPECT_EQ(dialog->widthLineEdit->text(), QStringLiteral("6.35"));
    EXPECT_EQ(dialog->heightLineEdit->text(), QStringLiteral("3.81"));
    EXPECT_EQ(dialog->depthLineEdit->text(), QStringLiteral("1.905"));
    EXPECT_EQ(dialog->scaleEdit->text(), QStringLiteral("1"));
    type(dialog->heightLineEdit, QStringLiteral("7.62"));
    // 7.62 cm is 3 in, twice the natural 1.5. The comparison allows for rounding, since neither
    // 7.62 nor 2.54 is exact in binary.
    EXPECT_NEAR(dialog->scale, 2, 1e-12);
    type(dialog->depthLineEdit, QStringLiteral("2.54"));
    EXPECT_NEAR(dialog->depth, 1, 1e-12);
    QTest::mouseClick(dialog->okPushButton, Qt::LeftButton);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_NEAR(dialog->length, 5, 1e-3);
    EXPECT_NEAR(dialog->width, 3, 1e-3);
    EXPECT_NEAR(dialog->depth, 1, 1e-12);
}

TEST_F(TracingImport, ValuesNotAboveZeroAreRefusedAndKeepTheFocus)
{
    take(320, 192);
    const struct {
        QLineEdit* edit;
        const char* text;
    } rows[] = {
        {dialog->widthLineEdit, "0"},
        {dialog->heightLineEdit, "-2"},
        {dialog->scaleEdit, "abc"},
        {dialog->scaleEdit, "0"},
    };
    for (const auto& r : rows) {
        // Puts the scale back and rewrites the entries from it, so the refused text of one row is
        // gone before the next.
        dialog->scale = 1;
        dialog->updateControls();
        // Typed, then OK pressed: leaving the entry refuses the value, and so does OK.
        r.edit->setFocus();
        r.edit->setText(QString::fromLatin1(r.text));
        QTest::mouseClick(dialog->okPushButton, Qt::LeftButton);
        EXPECT_EQ(dialog->scale, 1) << r.text;
        EXPECT_TRUE(r.edit->hasFocus()) << r.text;
        EXPECT_NE(dialog->result(), QDialog::Accepted) << r.text;
        EXPECT_TRUE(dialog->isVisible()) << r.text;
    }
}

TEST_F(TracingImport, ReturnMovesTheFocusAndNeverCloses)
{
    take(320, 192);
    // Return and the keypad's Enter are different key codes, and a QDialog answers both by
    // pressing its default button. With a picture taken OK is enabled, so an unhandled key could
    // close the dialog here.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Set again for each key, because the key before it moved the focus away.
        dialog->scaleEdit->setFocus();
        QTest::keyClick(dialog->scaleEdit, key);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->scaleEdit->hasFocus());
    }
}

TEST_F(TracingImport, APictureThatDoesNotLoadKeepsThePreviousOne)
{
    // A good picture comes first, so there is something for the failed load to wrongly replace.
    take(320, 192);
    const QString path = QDir::temp().filePath(QStringLiteral("broken.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid PNG signature followed by junk: the failure comes from decoding, not from a missing
    // file or an unknown type.
    file.write("\x89PNG\r\n\x1a\n not really");
    file.close();
    BoxAnswerer boxes;
    EXPECT_FALSE(ImportTextureDialogProbe::openImageFile(*dialog, path));
    EXPECT_EQ(boxes.seen, QStringList{QStringLiteral(
                              "Format Error|The file you selected is not a recognized graphic format.")});
    EXPECT_EQ(dialog->picture.size(), QSize(320, 192));
    EXPECT_EQ(dialog->widthLineEdit->text(), QStringLiteral("2.5"));
    // A null clipboard picture changes nothing either.
    QImage none;
    // Goes through setImage rather than a file, so the null check has to be there too, or the
    // picture and its sizes would be lost.
    dialog->setImage(none);
    EXPECT_EQ(dialog->picture.size(), QSize(320, 192));
}

TEST(TracingLimits, TheDriverIsAskedThroughARealContext)
{
    // A static call, made with no ImportTextureDialog at all. The largest size is only given a
    // lower bound, as it differs between drivers.
    const TextureLimits limits = ImportTextureDialog::textureLimits();
    EXPECT_TRUE(limits.nonPowerOfTwo);
    EXPECT_GE(limits.maxSize, 2048);
}

} // namespace
