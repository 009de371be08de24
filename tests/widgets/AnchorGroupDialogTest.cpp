/*
 * Drives the dialog as a user and an owner would: board size and vertex go in through setters,
 * child widgets are clicked or typed into, and the results are read back as offsets, references,
 * texts and signals. The board size is set before a vertex is given, because the offsets are
 * distances from the vertex to board edges. Each test builds its own dialog, so a chosen corner or
 * typed text does not carry over.
 */
#include "widgets/AnchorGroupDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Borrowed pointers to the dialog's children, looked up by object name. The dialog owns them, so a
// Form must not be used after its dialog is gone. A renamed or retyped child gives a null pointer
// here, not a compile error.
struct Form {
    explicit Form(AnchorGroupDialog& d)
        : accept(d.findChild<QPushButton*>("acceptPushButton")),
          xEdit(d.findChild<QLineEdit*>("xOffsetLineEdit")),
          yEdit(d.findChild<QLineEdit*>("yOffsetLineEdit")),
          bottom(d.findChild<QToolButton*>("bottomRightToolButton")),
          top(d.findChild<QToolButton*>("topRightToolButton"))
    {}
    QPushButton* accept;
    QLineEdit* xEdit;
    QLineEdit* yEdit;
    QToolButton* bottom;
    QToolButton* top;
};

} // namespace

TEST(AnchorGroupDialog, OffsetsFromTheChosenCorner)
{
    AnchorGroupDialog dialog;
    Form form(dialog);
    ASSERT_TRUE(form.accept && form.xEdit && form.yEdit && form.bottom && form.top);
    dialog.setMetric(false);
    dialog.setBoardWidth(24);
    dialog.setBoardHeight(12);
    // A board size alone is not enough to accept; the vertex has to be known too.
    EXPECT_FALSE(form.accept->isEnabled());

    dialog.setVertexPosition(20, 3);
    EXPECT_TRUE(form.accept->isEnabled());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("vertexPositionLineEdit")->text(), "20.000, 3.000");
    // The top right corner counts until another is clicked: x is 24 - 20 = 4 from the right edge,
    // y is 3 from the top.
    EXPECT_EQ(dialog.xOffset(), 4.0);
    EXPECT_EQ(dialog.yOffset(), 3.0);
    EXPECT_EQ(dialog.xReference(), 24.0);

    form.bottom->click();
    // From the bottom edge y becomes 12 - 3 = 9, while x keeps its 4 because both corners share
    // the right edge.
    EXPECT_EQ(dialog.yOffset(), 9.0);
    EXPECT_EQ(form.yEdit->text(), "9");
    EXPECT_EQ(dialog.xOffset(), 4.0);
    EXPECT_EQ(dialog.yReference(), 12.0);
    dialog.setVertexPosition(25.5, 1); // beyond the right edge, bottom corner kept
    // Offsets are signed and not clamped to the board: 24 - 25.5 = -1.5.
    EXPECT_EQ(form.xEdit->text(), "-1.5");
    EXPECT_EQ(dialog.yOffset(), 11.0);
    form.top->click();
    EXPECT_EQ(dialog.yOffset(), 1.0);
}

TEST(AnchorGroupDialog, TypedOffsetsAndButtons)
{
    AnchorGroupDialog dialog;
    Form form(dialog);
    dialog.setBoardWidth(24);
    dialog.setBoardHeight(12);
    dialog.setVertexPosition(20, 3);
    form.xEdit->setText("abc");
    // setText() does not emit editingFinished, so the test emits it. Text that is no number
    // disables accept and leaves the last good offset, 4, in place.
    emit form.xEdit->editingFinished();
    EXPECT_FALSE(form.accept->isEnabled());
    EXPECT_EQ(dialog.xOffset(), 4.0);
    form.xEdit->setText("2.5");
    emit form.xEdit->editingFinished();
    EXPECT_TRUE(form.accept->isEnabled());
    EXPECT_EQ(dialog.xOffset(), 2.5);

    QSignalSpy accepted(&dialog, &AnchorGroupDialog::accepted);
    QSignalSpy cancelled(&dialog, &AnchorGroupDialog::cancelled);
    // click() does nothing on a disabled button, so this relies on the valid 2.5 entered above.
    form.accept->click();
    dialog.findChild<QPushButton*>("cancelPushButton")->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(cancelled.count(), 1);

    dialog.setMetric(true);
    EXPECT_EQ(dialog.findChild<QLabel*>("xUnitsLabel")->text(), "cm.");
    EXPECT_EQ(dialog.findChild<QLabel*>("yUnitsLabel")->text(), "cm.");
}

// Opened, the dialog waits for the vertex the user clicks on the board and
// says so; every way out of it is its Cancel: the owner hears cancelled()
// (and takes the dialog down), never accepted().
TEST(AnchorGroupDialog, EveryWayOutIsTheCancelButtons)
{
    enum Way { CancelButton, Escape, WindowClose };
    for (const Way way : {CancelButton, Escape, WindowClose}) {
        SCOPED_TRACE(int(way));
        AnchorGroupDialog dialog;
        Form form(dialog);
        dialog.setBoardWidth(24);
        dialog.setBoardHeight(12);
        dialog.show();
        // A child counts as visible only once its window is shown, and the simulated input below
        // needs that window too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_FALSE(form.accept->isEnabled());
        auto* instruction = dialog.findChild<QLabel*>("chooseVertexLabel");
        ASSERT_TRUE(instruction);
        EXPECT_TRUE(instruction->isVisible());
        EXPECT_EQ(instruction->text(), "Click on the vertex you wish to use as the group reference.");

        QSignalSpy accepted(&dialog, &AnchorGroupDialog::accepted);
        QSignalSpy cancelled(&dialog, &AnchorGroupDialog::cancelled);
        switch (way) {
        case CancelButton: {
            auto* cancel = dialog.findChild<QPushButton*>("cancelPushButton");
            ASSERT_TRUE(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
            break;
        }
        case Escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        case WindowClose: dialog.close(); break;
        }
        // Exactly one signal is required, so a path that passes through both a reject and a close
        // must not announce the cancel twice.
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_EQ(accepted.count(), 0);
        if (way != CancelButton) {
            EXPECT_FALSE(dialog.isVisible());
        }
    }
}
