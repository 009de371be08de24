/*
 * Checks the dialog that picks a machine for a DXF import or export step, its hidden resolution
 * list, and the helper that centres a dialog on a screen. The tests reach the combos and buttons
 * by object name, change them, and compare what the getters return. The dialog gives two answers
 * about the machine: the entry as shown, and the machine the boards are made for, which also
 * depends on the proposed board. Tests that ask about visibility or position show the dialog
 * first, because neither means much before that.
 */
#include "link/dialogs/CentreOnParentScreen.h"
#include "link/dialogs/DxfChooseMachineDialog.h"
#include "link/dialogs/FormPage.h"

#include "support/LogCapture.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns null without recording a failure when the name isn't found.
QComboBox* combo(QDialog& d, const char* name)
{
    return d.findChild<QComboBox*>(QLatin1String(name));
}

TEST(DxfChooseMachineDialog, TheFormIsLoaded)
{
    DxfChooseMachineDialog d(nullptr, "Choose_Machine", true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Choose Machine"));
    // OK comes first and is the default.
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("okPushButton"));
    auto* cancel = d.findChild<QPushButton*>(QStringLiteral("cancelPushButton"));
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    d.show();
    // Positions are mapped to the dialog because a button's own x is relative to its direct
    // parent. The dialog has to be shown first so that the layout has placed them.
    EXPECT_LT(ok->mapTo(&d, QPoint()).x(), cancel->mapTo(&d, QPoint()).x());
    d.hide();
    ASSERT_NE(combo(d, "chooseMachineComboBox"), nullptr);
    EXPECT_EQ(combo(d, "chooseMachineComboBox")->count(), 2);
    // As wide as the form, as high as what it shows: the hidden resolution
    // row leaves no empty half between the machine and the buttons.
    EXPECT_EQ(d.width(), 249 + 2 * FormMargin);
    EXPECT_LT(d.height(), 124 + 2 * FormMargin);
    d.show();
    QComboBox* machines = combo(d, "chooseMachineComboBox");
    ASSERT_NE(machines, nullptr);
    // From the bottom of the combo to the top of OK. With a combo at y 20 that is 22 high and OK
    // at y 55, the gap is 55 - 42 = 13, less than one row.
    const int gap = ok->mapTo(&d, QPoint()).y() - (machines->mapTo(&d, QPoint()).y() + machines->height());
    EXPECT_LT(gap, machines->height()) << "between the machine row and the buttons";
    // The other bound: the cut height must still leave room for everything the layout shows.
    EXPECT_GE(d.height(), d.minimumSizeHint().height());
    d.hide();
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST(DxfChooseMachineDialog, AcceptingUntouchedGivesTarvish)
{
    DxfChooseMachineDialog d;
    // Queued before exec(), which blocks until the dialog closes; the timer fires inside its loop.
    QTimer::singleShot(0, &d, [&d] {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("okPushButton")), Qt::LeftButton);
    });
    EXPECT_EQ(d.exec(), int(QDialog::Accepted));
    EXPECT_EQ(d.getTarget(), QStringLiteral("Tarvish"));
}

TEST(DxfChooseMachineDialog, CancelRejects)
{
    DxfChooseMachineDialog d;
    QTimer::singleShot(0, &d, [&d] {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cancelPushButton")), Qt::LeftButton);
    });
    EXPECT_EQ(d.exec(), int(QDialog::Rejected));
}

TEST(DxfChooseMachineDialog, TheOlderLineIsReturnedAsShownAndTheResolutionStaysHidden)
{
    DxfChooseMachineDialog d;
    d.setupResolution(true);
    d.show();
    QComboBox* machine = combo(d, "chooseMachineComboBox");
    QComboBox* resolution = combo(d, "chooseResolutionComboBox");
    LogCapture log;
    machine->setCurrentIndex(1);
    // QComboBox doesn't emit activated() when the index is set from code, so the signal is sent by
    // hand to stand for a user's pick.
    emit machine->activated(1);
    EXPECT_EQ(d.getTarget(), QStringLiteral("K/L/M series"));
    EXPECT_TRUE(log.contains(QStringLiteral("choose machine K/L/M series")));
    // The older line locks the resolution and puts it back on its first entry. Going back to
    // Tarvish below unlocks it, but the row stays hidden in both cases.
    EXPECT_FALSE(resolution->isEnabled());
    EXPECT_EQ(resolution->currentIndex(), 0);
    EXPECT_FALSE(resolution->isVisible());
    EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("label_2"))->isVisible());
    machine->setCurrentIndex(0);
    emit machine->activated(0);
    EXPECT_TRUE(resolution->isEnabled());
    EXPECT_FALSE(resolution->isVisible());
}

TEST(DxfChooseMachineDialog, Resolutions)
{
    DxfChooseMachineDialog d;
    QComboBox* resolution = combo(d, "chooseResolutionComboBox");
    // Reads the combo afresh on each call, so it shows the list after the latest setup.
    const auto items = [resolution] {
        QStringList l;
        for (int i = 0; i < resolution->count(); ++i)
            l << resolution->itemText(i);
        return l;
    };
    // The resolution is 0 until setupResolution() has been called.
    EXPECT_EQ(d.getResolution(), 0);
    d.setupResolution(true);
    EXPECT_EQ(items(), (QStringList{"50", "100", "200", "400"}));
    EXPECT_EQ(d.getResolution(), 50);
    // A second call replaces the list instead of adding to it, and the flag decides which four
    // values are offered.
    d.setupResolution(false);
    EXPECT_EQ(items(), (QStringList{"128", "256", "512", "1024"}));
    resolution->setCurrentIndex(3);
    EXPECT_EQ(d.getResolution(), 1024);
    // The resolution is the entry's text read as a number. This fifth entry, at index 4, isn't one
    // and gives 0.
    resolution->addItem(QStringLiteral("fine"));
    resolution->setCurrentIndex(4);
    EXPECT_EQ(d.getResolution(), 0);
}

TEST(CentreOnParentScreen, CentresInTheAvailableArea)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QDialog d;
    // The dialog has no parent, so the primary screen's available area is used. The helper sets
    // the size as well as the position.
    centreOnParentScreen(&d, QSize(200, 100));
    EXPECT_EQ(d.geometry().size(), QSize(200, 100));
    EXPECT_EQ(d.geometry().center(), screen->availableGeometry().center());
    // A null dialog must be accepted; the call only has to return.
    centreOnParentScreen(nullptr, QSize(1, 1));
}

} // namespace

// The choice starts at the entry that covers the open board's machine, and the
// boards are made for that board's own machine where the entry covers it.
TEST(DxfChooseMachineDialog, ProposesTheOpenBoardsMachine)
{
    // The Tarvish entry covers Tarvish2 too, so that board keeps its own machine. An empty or
    // unknown name falls back to Tarvish for both answers. Once the user picks an entry that
    // doesn't cover the board, the entry's own machine is used: Tarvish2 with "K/L/M series" gives
    // K/L/M.
    const struct {
        const char* board;
        const char* chosen; // what the user picks; null leaves the proposal
        const char* shown;
        const char* generated;
    } rows[] = {
        {"Tarvish2", nullptr, "Tarvish", "Tarvish2"},
        {"Tarvish", nullptr, "Tarvish", "Tarvish"},
        {"K/L/M", nullptr, "K/L/M series", "K/L/M"},
        {"", nullptr, "Tarvish", "Tarvish"},
        {"Lathe", nullptr, "Tarvish", "Tarvish"},
        {"Tarvish2", "K/L/M series", "K/L/M series", "K/L/M"},
        {"K/L/M", "Tarvish", "Tarvish", "Tarvish"},
    };
    for (const auto& row : rows) {
        DxfChooseMachineDialog d;
        d.propose(QString::fromLatin1(row.board));
        QComboBox* machine = combo(d, "chooseMachineComboBox");
        ASSERT_NE(machine, nullptr);
        // An unknown board such as "Lathe" must not be added to the list as a new entry.
        EXPECT_EQ(machine->count(), 2) << row.board;
        // No activated() is sent here, so both getters have to follow the combo's current entry
        // and not a remembered pick.
        if (row.chosen)
            machine->setCurrentIndex(machine->findText(QLatin1String(row.chosen)));
        EXPECT_EQ(d.getTarget(), QLatin1String(row.shown)) << row.board;
        EXPECT_EQ(d.generatedTarget(), QLatin1String(row.generated)) << row.board;
    }
}
