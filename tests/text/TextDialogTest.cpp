// The text dialog: its defaults and reset, route modes, the point size window,
// the spacing model, the missing-font warning, and the preview's fitting.
#include "text/TextDialog.h"

#include "LogCapture.h"
#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "core/TykSettings.h"
#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "text/FontListItem.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The range the point size slider covers at the moment, which is a part of what the spin box
// accepts.
QPair<int, int> window(const TextDialog& d)
{
    return {d.ui.ptSizeSlider->minimum(), d.ui.ptSizeSlider->maximum()};
}

// Two equal positions give a bare cursor without a selection, which several tests use to set the
// spacing at one position. textCursor() returns a copy, so the box does not see the change until
// setTextCursor().
void select(TextDialog& d, int anchor, int position)
{
    QTextCursor cursor = d.ui.textBox->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    d.ui.textBox->setTextCursor(cursor);
}

// An outline of one rectangle w x h with its lower left corner at (x, y).
SplineData* rectangle(double x, double y, double w, double h)
{
    // The caller owns the result. The tests hold it in a unique_ptr and hand _placePreview the
    // plain pointer.
    auto* data = new SplineData;
    // The fifth point repeats the first, so that the fourth side, made from points 3 and 4, closes
    // the outline.
    const TykMath::Point3d corners[5] = {{x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, {x, y + h, 0}, {x, y, 0}};
    for (int i = 0; i < 4; ++i)
        FontGenerator::makeSpline(data, corners + i, 2);
    return data;
}

class TextDialogTest : public ::testing::Test {
protected:
    // The stored recent fonts are removed before the dialog is built, so it cannot start from what
    // another test recorded. Each test gets a dialog of its own.
    void SetUp() override
    {
        TykSettings().remove(QStringLiteral("text/recentFonts"));
        dialog = std::make_unique<TextDialog>();
    }
    std::unique_ptr<TextDialog> dialog;
};

TEST_F(TextDialogTest, ANewDialogShowsItsDefaults)
{
    TextDialog& d = *dialog;
    EXPECT_EQ(d.ui.textBox->toPlainText(), QStringLiteral("(Enter Text Here)"));
    d.show();
    d.ui.textBox->setFocus();
    d.ui.textBox->moveCursor(QTextCursor::End);
    // Moving the cursor to the end still leaves the whole placeholder selected. That is why the
    // first key typed replaces it and does not add to it.
    EXPECT_EQ(d.ui.textBox->textCursor().selectedText(), QStringLiteral("(Enter Text Here)"));
    EXPECT_EQ(d.alignment, 132);
    EXPECT_TRUE(d.ui.justifyCenter->isChecked());
    EXPECT_EQ(d.ui.charSpacingSpinBox->value(), 0);
    EXPECT_EQ(d.ui.lineSpacingSpinBox->value(), 0);
    EXPECT_EQ(d.ui.ptSizeSpinBox->value(), 96);
    EXPECT_EQ(d.ptSize, 96);
    EXPECT_EQ(window(d), qMakePair(12, 180));
    EXPECT_EQ(d.ui.arcSpinBox->value(), 0);
    EXPECT_EQ(d.ui.routModeComboBox->currentText(), QStringLiteral("Raster"));
    EXPECT_TRUE(d.shapeGroupBox->isVisibleTo(&d));
    EXPECT_EQ(d.shapeComboBox->currentText(), QStringLiteral("Flat"));
    EXPECT_EQ(d.shape(), TextDialog::Flat);
    EXPECT_FALSE(d.ui.buttonOk->isEnabled());
    EXPECT_FALSE(d.ui.ptSizeGroupBox->isVisibleTo(&d));
    // A spin box shows this text in place of its number while its value is at the minimum. The
    // dialog uses it for a selection with mixed spacing.
    EXPECT_EQ(d.ui.charSpacingSpinBox->specialValueText(), QStringLiteral("---"));
}

TEST_F(TextDialogTest, TypingOverThePlaceholderEnablesOk)
{
    TextDialog& d = *dialog;
    d.show();
    d.ui.textBox->setFocus();
    QTest::keyClicks(d.ui.textBox, QStringLiteral("H"));
    EXPECT_EQ(d.ui.textBox->toPlainText(), QStringLiteral("H"));
    EXPECT_TRUE(d.ui.buttonOk->isEnabled());
    // Text deleted by key leaves the box really empty, with OK still enabled. That differs from
    // setText() with an empty string, which brings the placeholder back and disables OK.
    QTest::keyClick(d.ui.textBox, Qt::Key_Backspace);
    EXPECT_EQ(d.ui.textBox->toPlainText(), QString());
    EXPECT_TRUE(d.ui.buttonOk->isEnabled());
}

// While the box holds the placeholder OK waits, and the dialog says for
// what; the words go with the placeholder.
TEST_F(TextDialogTest, OkWaitsForTheTextAndSaysSo)
{
    TextDialog& d = *dialog;
    d.show();
    EXPECT_FALSE(d.ui.buttonOk->isEnabled());
    EXPECT_TRUE(d.ui.okReasonLabel->isVisibleTo(&d));
    EXPECT_EQ(d.ui.okReasonLabel->text(), QStringLiteral("Type the text to carve in the box above."));
    d.ui.textBox->setFocus();
    QTest::keyClicks(d.ui.textBox, QStringLiteral("Oak"));
    EXPECT_TRUE(d.ui.buttonOk->isEnabled());
    EXPECT_FALSE(d.ui.okReasonLabel->isVisibleTo(&d));
    // An empty text set from code is a reset: the placeholder returns, and with it the reason
    // beside the disabled button.
    d.setText(QString());
    EXPECT_FALSE(d.ui.buttonOk->isEnabled());
    EXPECT_TRUE(d.ui.okReasonLabel->isVisibleTo(&d));
}

// Run as Text Along Path runs it (a figure's outline to follow, no text
// yet), each way out ends the run with 0: the Cancel button, Escape in the
// text box, the window's close.
TEST_F(TextDialogTest, CancelEscapeAndTheWindowsCloseEndTheRun)
{
    TextDialog& d = *dialog;
    enum Way { CancelButton, Escape, WindowClose };
    // All three ways run on the same dialog, so each run must also leave it fit to be started
    // again.
    for (const Way way : {CancelButton, Escape, WindowClose}) {
        SCOPED_TRACE(int(way));
        d.setPathFollowMode(true);
        d.setText(QString());
        d.path = {TykMath::Point2d(0, 0), TykMath::Point2d(100, 0), TykMath::Point2d(100, 50)};
        bool left = false;
        // exec() does not return until the dialog closes, so the way out is set up beforehand and
        // runs inside the dialog's own event loop.
        QTimer::singleShot(50, &d, [&] {
            left = true;
            switch (way) {
            case CancelButton:
                QTest::mouseClick(d.ui.buttonCancel, Qt::LeftButton, {}, d.ui.buttonCancel->rect().center());
                break;
            // The key goes to the text box, which has to let Escape through to the dialog and not
            // keep it for editing.
            case Escape: QTest::keyClick(d.ui.textBox, Qt::Key_Escape); break;
            case WindowClose: d.close(); break;
            }
        });
        // A way that did not close it: the test ends the run itself.
        QTimer guard;
        guard.setSingleShot(true);
        // 2 differs from the expected 0, so a way that leaves the dialog open fails the check
        // after three seconds and does not hang the test. The timer is local to the loop and
        // cannot end the next run.
        QObject::connect(&guard, &QTimer::timeout, &d, [&] { d.done(2); });
        guard.start(3000);
        EXPECT_EQ(d.exec(nullptr), 0);
        EXPECT_TRUE(left);
        EXPECT_FALSE(d.isVisible());
    }
    d.setPathFollowMode(false);
}

TEST_F(TextDialogTest, AnEmptyTextResetsButKeepsModeAndFont)
{
    TextDialog& d = *dialog;
    // All that a reset touches is first moved off its default, so that a value left behind shows
    // up below.
    d.setText(QStringLiteral("Sign"));
    d.setAlignment(1);
    d.setArcDegrees(45);
    d.setPtSize(300);
    d.setShape(TextDialog::Rounded);
    d.setMode(Pattern::Outline);
    d.setFont(QFont(QStringLiteral("DejaVu Serif")));
    d.rotation = 30;
    select(d, 0, 0);
    d.ui.charSpacingSpinBox->setValue(7);

    // The reset covers alignment, spacing, arc, rotation, size and shape. Route mode and font are
    // kept.
    d.setText(QString());
    EXPECT_EQ(d.ui.textBox->toPlainText(), QStringLiteral("(Enter Text Here)"));
    EXPECT_EQ(d.alignment, 132);
    EXPECT_TRUE(d.ui.justifyCenter->isChecked());
    EXPECT_EQ(d.ui.charSpacingSpinBox->value(), 0);
    EXPECT_EQ(d.ui.lineSpacingSpinBox->value(), 0);
    EXPECT_EQ(d.ui.arcSpinBox->value(), 0);
    EXPECT_EQ(d.arcDegrees, 0);
    EXPECT_EQ(d.rotation, 0);
    EXPECT_EQ(d.ui.ptSizeSpinBox->value(), 96);
    EXPECT_EQ(d.shape(), TextDialog::Flat);
    EXPECT_FALSE(d.ui.buttonOk->isEnabled());
    EXPECT_EQ(d.mode, Pattern::Outline);
    EXPECT_EQ(d.currentFont.family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(TextDialogTest, RouteModesAndTheShapeBox)
{
    TextDialog& d = *dialog;
    d.setMode(Pattern::Outline);
    // isVisibleTo() tells whether the box would show if the dialog did, so it works here although
    // the dialog is never shown.
    EXPECT_FALSE(d.shapeGroupBox->isVisibleTo(&d));
    EXPECT_EQ(d.ui.routModeComboBox->currentText(), QStringLiteral("Outline"));
    d.setMode(Pattern::Raster);
    EXPECT_TRUE(d.shapeGroupBox->isVisibleTo(&d));
    // Leaves Raster first, so that the Raster found below comes from the fallback and not from the
    // mode set before.
    d.setMode(Pattern::Centerline);
    // A mode no entry of the list stands for (3 is still a value of the
    // enumeration, so the check itself is well defined).
    d.setMode(Pattern::RenderMode(3));
    EXPECT_EQ(d.mode, Pattern::Raster);
    EXPECT_EQ(d.ui.routModeComboBox->currentText(), QStringLiteral("Raster"));
    EXPECT_TRUE(d.shapeGroupBox->isVisibleTo(&d));
    // The other direction: a choice in the combo box must reach the mode.
    d.ui.routModeComboBox->setCurrentIndex(2);
    EXPECT_EQ(d.mode, Pattern::Centerline);
}

TEST_F(TextDialogTest, PointSizeWindow)
{
    TextDialog& d = *dialog;
    // The slider spans 84 to each side of the size while the ceiling is 512: 300 gives 216 to 384.
    // Near an end the window shifts and keeps its width of 168: 500 would reach 584, so it becomes
    // 344 to 512. A size above 512 raises the ceiling to twice itself, 600 to 1200, and the window
    // grows to 400.
    const struct {
        int size;
        int ceiling;
        int lo, hi;
    } cases[] = {{300, 512, 216, 384}, {500, 512, 344, 512}, {96, 512, 12, 180}, {600, 1200, 400, 800}};
    for (const auto& c : cases) {
        // A fresh dialog for each size, because a ceiling once raised stays raised and would spoil
        // the next row.
        TextDialog fresh;
        fresh.setPtSize(c.size);
        EXPECT_EQ(fresh.ui.ptSizeSpinBox->maximum(), c.ceiling) << c.size;
        EXPECT_EQ(window(fresh), qMakePair(c.lo, c.hi)) << c.size;
    }
    d.setPtSize(700);
    EXPECT_EQ(d.ui.ptSizeSpinBox->maximum(), 1400);
    // The ceiling does not come down again with a smaller size: it stays at 1400, twice the
    // earlier 700.
    d.setPtSize(100);
    EXPECT_EQ(d.ui.ptSizeSpinBox->maximum(), 1400);
    EXPECT_EQ(d.ptSize, 100);

    TextDialog typed;
    typed.setPtSize(300);
    // 30 lies below the window of 216 to 384. The slider's range must move along with a typed
    // size, or the slider would stop at 216. The new window starts at the minimum of 12.
    typed.ui.ptSizeSpinBox->setValue(30);
    EXPECT_EQ(window(typed), qMakePair(12, 180));
    EXPECT_EQ(typed.ui.ptSizeSlider->value(), 30);
}

TEST_F(TextDialogTest, ArcOutsideTheSliderKeepsIt)
{
    TextDialog& d = *dialog;
    // The slider cannot show -90 and rests at 0. It must not write that 0 back, or the typed angle
    // would be lost.
    d.ui.arcSpinBox->setValue(-90);
    EXPECT_EQ(d.ui.arcSlider->value(), 0);
    EXPECT_EQ(d.arcDegrees, -90);
    // In its own range the slider does drive the spin box.
    d.ui.arcSlider->setValue(30);
    EXPECT_EQ(d.ui.arcSpinBox->value(), 30);
}

TEST_F(TextDialogTest, MixedSpacingShowsDashesAndOneStepSpreadsTheFirst)
{
    TextDialog& d = *dialog;
    d.setText(QStringLiteral("abcdef"));
    // Six letters need at least seven entries, since the position after the last letter has one
    // too. In an entry x is the letter spacing and y the line spacing.
    ASSERT_GE(d.spacing.size(), 7);
    QList<QPoint> list(d.spacing.size(), QPoint(0, 0));
    list[1] = QPoint(5, 0);
    list[2] = QPoint(5, 0);
    list[3] = QPoint(9, 0);
    d.setSpacing(list);
    // The selection covers entries 1 to 3, which hold 5, 5 and 9. As they differ, the box shows
    // dashes.
    select(d, 1, 3);
    EXPECT_EQ(d.ui.charSpacingSpinBox->text(), QStringLiteral("---"));
    // From the dashes a step does not count up by one. It takes the first entry's value, 5, and
    // writes it to entries 1 to 3, so the 9 becomes 5, while entries 0 and 4 keep their 0.
    d.ui.charSpacingSpinBox->stepUp();
    EXPECT_EQ(d.ui.charSpacingSpinBox->value(), 5);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(d.spacing[i].x(), 5) << i;
    EXPECT_EQ(d.spacing[0].x(), 0);
    EXPECT_EQ(d.spacing[4].x(), 0);
}

TEST_F(TextDialogTest, LineSpacingStopsBeforeTheSelectionsEnd)
{
    TextDialog& d = *dialog;
    d.setText(QStringLiteral("abcdef"));
    // With positions 2 to 5 selected, letter spacing is written to entries 2 to 5, including the
    // one at the end of the selection, but line spacing just to 2 to 4.
    select(d, 2, 5);
    d.ui.lineSpacingSpinBox->setValue(4);
    d.ui.charSpacingSpinBox->setValue(6);
    for (int i = 0; i < d.spacing.size(); ++i) {
        EXPECT_EQ(d.spacing[i].y(), i >= 2 && i <= 4 ? 4 : 0) << i;
        EXPECT_EQ(d.spacing[i].x(), i >= 2 && i <= 5 ? 6 : 0) << i;
    }
}

TEST_F(TextDialogTest, SpacingFollowsEditsAndSurvivesStyleChanges)
{
    TextDialog& d = *dialog;
    d.setText(QStringLiteral("abcd"));
    const qsizetype base = d.spacing.size();
    // A bare cursor at 2 makes the spin box write entry 2 alone.
    select(d, 2, 2);
    d.ui.charSpacingSpinBox->setValue(8);
    ASSERT_EQ(d.spacing[2].x(), 8);

    // Typing at a position copies its spacing.
    QTextCursor cursor = d.ui.textBox->textCursor();
    cursor.setPosition(2);
    // The two new letters get entries 2 and 3, both copied from the 8 at that position, and the
    // old entry moves on to 4. The edit goes through a cursor on the document, so the dialog
    // learns of it from the document's change and not from a key.
    cursor.insertText(QStringLiteral("XY"));
    EXPECT_EQ(d.spacing.size(), base + 2);
    EXPECT_EQ(d.spacing[2].x(), 8);
    EXPECT_EQ(d.spacing[3].x(), 8);
    EXPECT_EQ(d.spacing[4].x(), 8);
    // Bold over the whole text is a format change, not a new text.
    d.ui.boldStyleButton->click();
    EXPECT_EQ(d.spacing.size(), base + 2);
    EXPECT_EQ(d.spacing[0].x(), 0);
    EXPECT_EQ(d.spacing[4].x(), 8);
    // Deleting drops the entries.
    cursor.setPosition(1);
    // Positions 1 to 4 hold three letters, so three entries go: base + 2 - 3 = base - 1.
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(d.spacing.size(), base - 1);
}

TEST_F(TextDialogTest, ANewTextOfTheSameLengthStartsTheListAnew)
{
    TextDialog& d = *dialog;
    d.setText(QStringLiteral("abc"));
    select(d, 1, 1);
    d.ui.charSpacingSpinBox->setValue(9);
    select(d, 0, 0);
    d.ui.charSpacingSpinBox->setValue(4);
    const qsizetype size = d.spacing.size();
    // The new text is as long as the old, so the length cannot tell that the list is out of date.
    // The old entries 4 and 9 differ, and if they were kept the comparison with entry 0 would
    // fail.
    d.setText(QStringLiteral("xyz"));
    // No spacing of the old text stays on a letter of the new one.
    ASSERT_EQ(d.spacing.size(), size);
    for (const QPoint& entry : d.spacing)
        EXPECT_EQ(entry, d.spacing[0]);
    EXPECT_NE(d.spacing[1].x(), 9);
}

TEST_F(TextDialogTest, AChangeBeyondAShortListPadsIt)
{
    TextDialog& d = *dialog;
    d.setText(QStringLiteral("abcdef"));
    // setSpacing takes a list shorter than the text as it is, which leaves one entry for six
    // letters.
    d.setSpacing({QPoint(3, 1)});
    // Inserting at 4 while the list holds one entry: padded, never written past.
    d.textChanged(4, 0, 2);
    // The list is first filled with zeros up to position 4, then two entries are added there: 4 +
    // 2 = 6. They copy nothing, as no entry stood at 4.
    ASSERT_EQ(d.spacing.size(), 6);
    EXPECT_EQ(d.spacing[0], QPoint(3, 1));
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(d.spacing[i], QPoint(0, 0)) << i;
    // A removal reaching past the end erases only what is inside.
    d.textChanged(4, 5, 1);
    // The change names five removed letters from 4 on, but just entries 4 and 5 exist. They go,
    // one is added, and 4 + 1 = 5 remain.
    EXPECT_EQ(d.spacing.size(), 5);
    EXPECT_EQ(d.spacing[0], QPoint(3, 1));
}

TEST_F(TextDialogTest, AMissingFamilyGetsAPlaceholderAndOneWarning)
{
    TextDialog& d = *dialog;
    const QString family = QStringLiteral("No Such Family Anywhere");
    // An unknown family is not replaced. It gets a row of its own in the list, becomes the current
    // one, and is remembered in missingFamily for the warning.
    d.setFont(QFont(family));
    ASSERT_EQ(d.ui.fontList->findItems(family, Qt::MatchFixedString).size(), 1);
    EXPECT_EQ(d.ui.fontList->currentItem()->text(), family);
    EXPECT_EQ(d.missingFamily, family);

    QStringList warnings;
    QTimer answer;
    // Both the dialog and its warning block in event loops of their own, so a repeating timer
    // answers whichever is on top: it accepts and records a message box, and rejects the dialog
    // once that is the active window.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            warnings.append(box->text());
            box->accept();
        } else if (modal == &d) {
            d.reject();
        }
    });
    answer.start(20);
    EXPECT_EQ(d.exec(nullptr), 0);
    // The second run must not warn again. The first has emptied missingFamily, so one text is
    // recorded for two runs.
    EXPECT_EQ(d.exec(nullptr), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("The font \"No Such Family Anywhere\" is missing.")));
    EXPECT_TRUE(d.missingFamily.isEmpty());
}

TEST_F(TextDialogTest, PathFollowShowsTheSizeBoxAndTheWarpPage)
{
    TextDialog& d = *dialog;
    d.setPathFollowMode(true);
    EXPECT_TRUE(d.ui.ptSizeGroupBox->isVisibleTo(&d));
    // Checked from inside exec(), because instance() gives this dialog just while it runs and is
    // null again afterwards.
    QTimer::singleShot(50, &d, [&] {
        EXPECT_EQ(d.ui.arcWarpStack->currentIndex(), 1);
        // The board view finds the dialog while it runs.
        EXPECT_EQ(TextPreview::instance(), &d);
        d.reject();
    });
    d.exec(nullptr);
    EXPECT_EQ(TextPreview::instance(), nullptr);
    d.setPathFollowMode(false);
    EXPECT_FALSE(d.ui.ptSizeGroupBox->isVisibleTo(&d));
}

// ---- Preview ----

TEST_F(TextDialogTest, AnEditedCarvingFixesItsScaleFromTheFirstOutline)
{
    TextDialog& d = *dialog;
    // A target of 10 x 2 for an outline of 5 x 4 gives the factors 10 / 5 = 2 and 2 / 4 = 0.5, one
    // for each axis.
    d.targetSize = QSize(10, 2);
    d.anchor = TykMath::Point3d(100, 50, 0);
    std::unique_ptr<SplineData> first(rectangle(0, 0, 5, 4));
    d._placePreview(first.get());
    EXPECT_DOUBLE_EQ(d.fitScale.x(), 2.0);
    EXPECT_DOUBLE_EQ(d.fitScale.y(), 0.5);
    // The fitted outline is centred on the anchor, wherever the text itself started.
    TykMath::Rect2d box = d.outline()->getBoundingBox();
    EXPECT_NEAR(box.width(), 10, 1e-9);
    EXPECT_NEAR(box.height(), 2, 1e-9);
    EXPECT_NEAR(box.center().x, 100, 1e-9);
    EXPECT_NEAR(box.center().y, 50, 1e-9);

    // More text: wider, with the same factors.
    std::unique_ptr<SplineData> second(rectangle(0, 0, 8, 4));
    // The factors stay as the first outline set them: 8 x 2 = 16 wide. Fitting anew would squeeze
    // the longer text back into a width of 10.
    d._placePreview(second.get());
    box = d.outline()->getBoundingBox();
    EXPECT_NEAR(box.width(), 16, 1e-9);
    EXPECT_NEAR(box.height(), 2, 1e-9);
}

TEST_F(TextDialogTest, NewTextKeepsItsSizeCentredOnTheAnchor)
{
    TextDialog& d = *dialog;
    // A target of zero means that there is no size to fit, so the outline keeps its own. It is
    // just moved, here from its centre at (23, 13) to the anchor at (-20, 35).
    d.targetSize = QSize(0, 0);
    d.anchor = TykMath::Point3d(-20, 35, 0);
    std::unique_ptr<SplineData> outline(rectangle(3, 7, 40, 12));
    d._placePreview(outline.get());
    const TykMath::Rect2d box = d.outline()->getBoundingBox();
    EXPECT_NEAR(box.width(), 40, 1e-9);
    EXPECT_NEAR(box.height(), 12, 1e-9);
    EXPECT_NEAR(box.center().x, -20, 1e-9);
    EXPECT_NEAR(box.center().y, 35, 1e-9);
}

TEST_F(TextDialogTest, ARotatedCarvingIsTurnedBeforeFitting)
{
    TextDialog& d = *dialog;
    d.targetSize = QSize(10, 2);
    // The order matters: the outline is turned first and measured afterwards. Fitting the unturned
    // 5 x 4 outline would give 2 and 0.5 in place of 2.5 and 0.4.
    d.rotation = 90;
    std::unique_ptr<SplineData> outline(rectangle(0, 0, 5, 4));
    d._placePreview(outline.get());
    // Turned a quarter, the 5 x 4 outline is 4 x 5.
    EXPECT_NEAR(d.fitScale.x(), 10.0 / 4, 1e-9);
    EXPECT_NEAR(d.fitScale.y(), 2.0 / 5, 1e-9);
}

TEST_F(TextDialogTest, FlatOutlinesAndNoTargetGiveFactorOne)
{
    TextDialog& d = *dialog;
    // Each axis lacks one of its two sizes: the outline has no width, so 10 / 0 must not be
    // computed, and the target has no height, which would shrink the text to nothing. In both
    // cases the factor is 1.
    d.targetSize = QSize(10, 0);
    std::unique_ptr<SplineData> line(rectangle(0, 0, 0, 4));
    d._placePreview(line.get());
    EXPECT_DOUBLE_EQ(d.fitScale.x(), 1.0);
    EXPECT_DOUBLE_EQ(d.fitScale.y(), 1.0);
}

TEST_F(TextDialogTest, PathFitsTheTextToThePathsLength)
{
    // The size is scaled by path length over text width. With 101 points the path is 100 steps
    // long, so the first row gives 96 x 100 / 50 = 192. The ceiling becomes twice the fitted size
    // but not less than 512, hence 600 for 300. In the last row 12 x 100 / 1000 = 1.2 is raised to
    // 12.
    const struct {
        double step; // distance between the path's points
        int size;
        double width;
        int fitted;
        int ceiling;
    } cases[] = {
        {1, 96, 50, 192, 512},
        {1, 300, 100, 300, 600},
        {2, 96, 50, 384, 768},
        {1, 96, 0.5, 96, 512},  // narrower than one unit: unchanged
        {1, 12, 1000, 12, 512}, // below the minimum: 12
    };
    for (const auto& c : cases) {
        TextDialog d;
        d.setPathFollowMode(true);
        // The path must be filled before _sizeToWidth, which measures it.
        for (int i = 0; i <= 100; ++i)
            d.path.append(TykMath::Point2d(i * c.step, 0));
        d.setPtSize(c.size);
        d._sizeToWidth(c.width);
        EXPECT_EQ(d.ui.ptSizeSpinBox->value(), c.fitted) << c.step << " " << c.width;
        EXPECT_EQ(d.ui.ptSizeSpinBox->maximum(), c.ceiling) << c.step << " " << c.width;
    }
}

TEST_F(TextDialogTest, RawTextSplinesIsANewUnplacedCopy)
{
    TextDialog& d = *dialog;
    // Before an outline has been placed there is nothing to copy, so the result is null.
    EXPECT_EQ(d.rawTextSplines(), nullptr);
    d.targetSize = QSize(0, 0);
    d.anchor = TykMath::Point3d(500, 500, 0);
    std::unique_ptr<SplineData> outline(rectangle(0, 0, 5, 4));
    d._placePreview(outline.get());
    // Each call returns a new object that the caller owns. It has neither the move to the anchor
    // nor any other transform: its centre is at 2.5, half of its width of 5, while the preview
    // stands at 500.
    std::unique_ptr<SplineData> a(d.rawTextSplines());
    std::unique_ptr<SplineData> b(d.rawTextSplines());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->transform, TykMath::Transform3d());
    EXPECT_NEAR(a->getBoundingBox().center().x, 2.5, 1e-9);
    // Deleting a copy must leave the preview's outline intact, as the two share no ownership.
    a.reset();
    ASSERT_NE(d.outline(), nullptr);
    EXPECT_NEAR(d.outline()->getBoundingBox().center().x, 500, 1e-9);
}

TEST_F(TextDialogTest, TheGeneratorsOutlineBecomesThePreview)
{
    TextDialog& d = *dialog;
    d.setText(QStringLiteral("Oak"));
    d.setFont(QFont(QStringLiteral("DejaVu Sans")));
    d.anchor = TykMath::Point3d(10, 20, 0);
    d.targetSize = QSize(0, 0);
    // The generator is one shared object behind a lock, held just for this call. The outline it
    // returns belongs to the test and is used after the lock is released.
    FontGenerator* generator = FontGenerator::getAndLockInstance();
    std::unique_ptr<SplineData> outline(generator->genFontGlyphs(
        QStringLiteral("Oak"), d.spacing, QStringLiteral("DejaVu Sans"), 96, 400, QString(), false, false, '2', 0));
    // Unlocked before the ASSERT, which returns from the test when it fails and would otherwise
    // leave the generator locked.
    FontGenerator::unlockInstance();
    ASSERT_TRUE(outline);
    d._placePreview(outline.get());
    ASSERT_NE(d.outline(), nullptr);
    const TykMath::Rect2d box = d.outline()->getBoundingBox();
    EXPECT_GT(box.width(), 1);
    EXPECT_NEAR(box.center().x, 10, 1e-6);
    EXPECT_NEAR(box.center().y, 20, 1e-6);
}

// A mode that cannot make the text's outline keeps OK disabled and says why:
// a centre line without a bit to cut it (here the library has no "90 Degree
// V"), text along a figure without the figure's outline. OK does nothing
// then, so no text is dropped without a word.
TEST_F(TextDialogTest, OkWaitsWithTheReasonWhileTheModeCannotMakeTheOutline)
{
    // One library serves all dialogs, so a bit added for one row would also be found in the next.
    // Each row that adds the bit removes it at its end.
    BitManager* bits = BitManager::getInstance();
    ASSERT_NE(bits, nullptr);
    const struct {
        const char* label;
        Pattern::RenderMode mode;
        bool alongPath;
        int pathPoints;
        bool vBit;
        const char* reason; // empty: OK is enabled
    } rows[] = {
        {"raster", Pattern::Raster, false, 0, false, ""},
        {"outline", Pattern::Outline, false, 0, false, ""},
        {"centre line without a V-bit", Pattern::Centerline, false, 0, false, "\"90 Degree V\""},
        {"centre line with the library's V-bit", Pattern::Centerline, false, 0, true, ""},
        {"along a figure without an outline", Pattern::Raster, true, 0, false, "no outline for the text"},
        {"along a figure", Pattern::Raster, true, 4, false, ""},
        {"centre line along a figure without a V-bit", Pattern::Centerline, true, 4, false, "\"90 Degree V\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        TextDialog d;
        std::unique_ptr<Bit> vBit;
        if (row.vBit) {
            vBit = std::make_unique<Bit>(QStringLiteral("90 Degree V"), Bit::VGroove, 0.5f, 90, 0.0f);
            vBit->description.id = Bit::UserIdBase + 901;
            ASSERT_EQ(bits->addBit(vBit.get()), vBit.get());
        }
        // Makes sure that the library matches the row before the dialog is built. Otherwise a bit
        // left over from elsewhere would enable OK and point to the wrong cause.
        ASSERT_EQ(bits->getBit(QStringLiteral("90 Degree V")) != nullptr, row.vBit);
        d.setPathFollowMode(row.alongPath);
        for (int i = 0; i < row.pathPoints; ++i)
            d.path.append(TykMath::Point2d(i * 10, i % 2 * 10));
        // Path mode, path and route mode are set before any text is typed, so the state of OK is
        // judged with all of them in place.
        d.setMode(row.mode);
        d.show();
        d.ui.textBox->setFocus();
        QTest::keyClicks(d.ui.textBox, QStringLiteral("OAK"));
        const bool expectOk = QLatin1String(row.reason).isEmpty();
        EXPECT_EQ(d.ui.buttonOk->isEnabled(), expectOk);
        EXPECT_EQ(d.ui.okReasonLabel->isVisibleTo(&d), !expectOk);
        EXPECT_TRUE(d.ui.okReasonLabel->text().contains(QLatin1String(row.reason))) << d.ui.okReasonLabel->text().toStdString();
        // A click on OK while it waits leaves the dialog open.
        d.on_buttonOk_clicked(false);
        EXPECT_EQ(d.result(), expectOk ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(d.isVisible(), !expectOk);
        if (vBit) {
            // release() gives up the unique_ptr's ownership before the library deletes the bit, or
            // it would be deleted twice.
            EXPECT_TRUE(bits->deleteBit(vBit.release()));
        }
    }
}

} // namespace
