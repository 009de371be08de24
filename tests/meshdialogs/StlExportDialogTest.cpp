// The STL export settings: the target count and its slider, the counts too
// small for the slider's keys, Return in the edits, and the error's parsing.
#include "mesh/dialogs/StlExportDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <climits>

#include <gtest/gtest.h>

namespace {

// Checks how StlExportDialog keeps the target edit, the slider and targetTriangles in step, and
// when the typed values are taken over. A commit parses the text and moves the slider; if the
// slider really moves, its value goes back into targetTriangles and the edit, and if it does not,
// the parsed number stands. Tests of that rule set the text and call the commit method directly,
// without showing the dialog. Tests of keys and focus show it first, and the one that types does
// so through typeInto.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // With the old text selected, the typed characters replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(StlExportDialogTest, ShowsItsCountsAndTheError)
{
    StlExportDialog d(5000, 1200, 0.00390625, nullptr, "ignored", true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Pattern to STL Export Settings"));
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d._initialTrianglesEdit->text(), QStringLiteral("5000"));
    EXPECT_FALSE(d._initialTrianglesEdit->isEnabled());
    EXPECT_TRUE(d._initialTrianglesEdit->isReadOnly());
    EXPECT_EQ(d._targetTrianglesEdit->text(), QStringLiteral("1200"));
    EXPECT_EQ(d._maxErrorEdit->text(), QStringLiteral("0.00390625"));
    EXPECT_EQ(d._triangleSlider->minimum(), 1);
    EXPECT_EQ(d._triangleSlider->maximum(), 5000);
    EXPECT_EQ(d._triangleSlider->value(), 1200);
    EXPECT_EQ(d.targetTriangles, 1200u);
    EXPECT_DOUBLE_EQ(d.maxError, 0.00390625);
    EXPECT_TRUE(d.buttonOk->isDefault());
    // The edit shows six significant digits: 0.00390625 has exactly six and appears in full, while
    // a third is cut to 0.333333.
    StlExportDialog small(9, 1, 1.0 / 3);
    EXPECT_EQ(small._maxErrorEdit->text(), QStringLiteral("0.333333"));
}

TEST(StlExportDialogTest, TargetAboveTheInitialCount)
{
    StlExportDialog d(5000, 1200, 0.01);
    // The slider moves to its end and the target follows it.
    d._targetTrianglesEdit->setText(QStringLiteral("9000"));
    // setText does not emit editingFinished, so the commit is called by hand.
    d.targetTrianglesChanged();
    EXPECT_EQ(d._triangleSlider->value(), 5000);
    EXPECT_EQ(d.targetTriangles, 5000u);
    EXPECT_EQ(d._targetTrianglesEdit->text(), QStringLiteral("5000"));
    // Already at its end: nothing moves and the typed value stays.
    d._targetTrianglesEdit->setText(QStringLiteral("7000"));
    // 7000 is clamped to 5000, where the slider already stands. QSlider emits valueChanged only on
    // a change, so nothing overwrites the target, which may stay above the initial count.
    d.targetTrianglesChanged();
    EXPECT_EQ(d.targetTriangles, 7000u);
    EXPECT_EQ(d._targetTrianglesEdit->text(), QStringLiteral("7000"));
}

TEST(StlExportDialogTest, TextOrZeroGivesZeroThenOne)
{
    struct Case {
        const char* text;
        const char* label;
    };
    // The last number is 2 to the power of 32, one more than an unsigned 32-bit count can hold, so
    // it counts as 0 like text does.
    const Case cases[] = {
        {"abc", "text"}, {"0", "zero"}, {"-5", "negative"}, {"", "empty"}, {"4294967296", "above 32 bits"}};
    for (const Case& c : cases) {
        // A new dialog for each case puts the slider back at 1200, which the first half needs in
        // order to see it move.
        StlExportDialog d(5000, 1200, 0.01);
        d._targetTrianglesEdit->setText(QString::fromLatin1(c.text));
        d.targetTrianglesChanged();
        // The slider moved from 1200 to 1, so the target became 1.
        EXPECT_EQ(d._triangleSlider->value(), 1) << c.label;
        EXPECT_EQ(d.targetTriangles, 1u) << c.label;
        EXPECT_EQ(d._targetTrianglesEdit->text(), QStringLiteral("1")) << c.label;
        // With the slider at 1 already, the target stays 0.
        d._targetTrianglesEdit->setText(QString::fromLatin1(c.text));
        d.targetTrianglesChanged();
        // 0 is clamped to the slider's minimum of 1, so there is no move and no signal to correct
        // the target.
        EXPECT_EQ(d.targetTriangles, 0u) << c.label;
    }
}

TEST(StlExportDialogTest, SliderKeysForSmallCounts)
{
    struct Case {
        unsigned int initial;
        int arrowMoves, pageMoves;
        const char* label;
    };
    const Case cases[] = {
        {500, 1, 1, "500: both move by one"},
        {99, 0, 1, "99: arrows do nothing"},
        {9, 0, 0, "9: neither moves"},
    };
    for (const Case& c : cases) {
        // Starting at 5 leaves room to move up in all three ranges, so a move of 0 comes from the
        // key's step and not from the range's end.
        StlExportDialog d(c.initial, 5, 0.01);
        d.show();
        QSlider* s = d._triangleSlider;
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Right);
        EXPECT_EQ(s->value() - 5, c.arrowMoves) << c.label;
        // The page move is measured from where the arrow left the slider: with 500 it goes from 5
        // to 6 and then to 7.
        const int before = s->value();
        QTest::keyClick(s, Qt::Key_PageUp);
        EXPECT_EQ(s->value() - before, c.pageMoves) << c.label;
        EXPECT_EQ(d.targetTriangles, unsigned(s->value())) << c.label;
    }
}

TEST(StlExportDialogTest, CountsAboveTheLargestIntClampTheSlider)
{
    // Both counts fit an unsigned 32-bit number but exceed INT_MAX, 2147483647, the most a QSlider
    // can hold.
    StlExportDialog d(4000000000u, 3000000000u, 0.01);
    EXPECT_EQ(d._triangleSlider->maximum(), INT_MAX);
    EXPECT_EQ(d._triangleSlider->value(), INT_MAX);
    // The typed target stays: the slider did not move from its end.
    EXPECT_EQ(d.targetTriangles, 3000000000u);
    // Once the slider does move, its value replaces the large target.
    d._triangleSlider->setValue(1000);
    EXPECT_EQ(d.targetTriangles, 1000u);
}

TEST(StlExportDialogTest, ReturnInAnEditCommitsWithoutClosing)
{
    StlExportDialog d(5000, 1200, 0.01);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Focus moves (and so leaving an edit commits it) only in the active
    // window: on a busy machine the dialog may not be active yet.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    int finished = 0;
    QObject::connect(&d, &QDialog::finished, [&] { ++finished; });
    typeInto(d._targetTrianglesEdit, QStringLiteral("300"));
    // OK is the default button, so a Return that the edit let through to the dialog would accept
    // and close it; finished counts such closings.
    QTest::keyClick(d._targetTrianglesEdit, Qt::Key_Return);
    EXPECT_EQ(d.targetTriangles, 300u);
    EXPECT_EQ(d._triangleSlider->value(), 300);
    typeInto(d._maxErrorEdit, QStringLiteral("0.25"));
    // Key_Enter is the keypad's key, with its own code, and has to behave like Return.
    QTest::keyClick(d._maxErrorEdit, Qt::Key_Enter);
    EXPECT_DOUBLE_EQ(d.maxError, 0.25);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(d.isVisible());
    // Leaving an edit commits it too.
    typeInto(d._targetTrianglesEdit, QStringLiteral("450"));
    d._maxErrorEdit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(d.targetTriangles, 450u);
    // Return elsewhere presses OK.
    d._triangleSlider->setFocus();
    // The target must still be 450 afterwards, so accepting does not disturb what was committed.
    QTest::keyClick(d._triangleSlider, Qt::Key_Return);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.targetTriangles, 450u);
}

TEST(StlExportDialogTest, ErrorThatIsNotANumberIsZero)
{
    struct Case {
        const char* text;
        double value;
    };
    // A negative error is kept as typed. For "nan" the result must be a real 0, since a NaN would
    // fail the comparison.
    const Case cases[] = {{"0.125", 0.125}, {"abc", 0}, {"", 0}, {"nan", 0}, {"-1", -1}, {"1e-3", 0.001}};
    for (const Case& c : cases) {
        // Starts from 0.5, which no row expects, so a commit that did nothing would fail.
        StlExportDialog d(5000, 1200, 0.5);
        d._maxErrorEdit->setText(QString::fromLatin1(c.text));
        d.maxErrorChanged();
        EXPECT_DOUBLE_EQ(d.maxError, c.value) << c.text;
    }
}

TEST(StlExportDialogTest, ExecReturnsBothSettings)
{
    StlExportDialog d(5000, 1200, 0.01);
    // exec blocks until the dialog closes, so the steps are queued beforehand and run inside its
    // event loop. The target is committed before the click on OK.
    QTimer::singleShot(0, &d, [&] {
        d._targetTrianglesEdit->setText(QStringLiteral("2500"));
        d.targetTrianglesChanged();
        d.buttonOk->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.targetTriangles, 2500u);
    EXPECT_DOUBLE_EQ(d.maxError, 0.01);
    StlExportDialog c(5000, 1200, 0.01);
    QTimer::singleShot(0, &c, [&] { c.buttonCancel->click(); });
    EXPECT_EQ(c.exec(), QDialog::Rejected);
}
