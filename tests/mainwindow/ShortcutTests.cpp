// The keyboard shortcuts and the keys in the tool tips.
#include "MainFormFixture.h"

#include <QAction>
#include <QApplication>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

// Checks which keys the command catalogue gives the main form's actions, how the tool tips name
// them, and that a real key press reaches the right action. Two tests read the tips and shortcuts
// from a form that is built but not shown; the last one shows the form and sends it a key event.
TEST_F(MainFormTest, TipsLearnTheirKeysOnce)
{
    MainForm& form = build();
    const std::pair<const char*, const char*> rows[] = {
        {"Rectangle Tool", "Rectangle Tool (R)"},
        {"Front Face", "Front Face (Ctrl+Shift+F)"},
        {"Delete", "Delete (Backspace)"},
        {"Align Bottom", "Align Bottom (Alt+Shift+B)"},
        {"Center Group Horizontally", "Center Group Horizontally (Alt+Shift+H)"},
        // Commands without a text of their own are named in their tips.
        {"#pointer", "Pointer (Home)"},
        {"#pattern", "Pattern Tool (P)"},
        // Keys given with the catalogue do not extend the tip.
        {"Make Group", "Make Group"},
        {"Save Board", "Save Board"},
        // A key an earlier action took is left with it.
        {"Rotate 180°", "Rotate 180°"},
        {"Rotate 90° CCW", "Rotate 90° CCW"},
        {"Rotate 90° CW", "Rotate 90° CW"},
    };
    // The second pass runs after another assignShortcuts, so a key added twice, as in "Rectangle
    // Tool (R) (R)", would fail.
    for (int run = 0; run < 2; ++run) {
        for (const auto& [name, tip] : rows)
            EXPECT_EQ(form.commands().action(QString::fromUtf8(name))->toolTip(), QString::fromUtf8(tip)) << name << run;
        form.commands().assignShortcuts();
    }
}

TEST_F(MainFormTest, KeysOnTheActions)
{
    MainForm& form = build();
    // Returns the whole list, so an unexpected extra key fails as well as a missing one.
    auto keys = [&](const char* name) { return form.commands().action(QString::fromUtf8(name))->shortcuts(); };
    EXPECT_EQ(keys("Save Board"), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_S)}));
    EXPECT_EQ(keys("Redo"), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    EXPECT_EQ(keys("Delete"), QList<QKeySequence>({QKeySequence(Qt::Key_Backspace)}));
    EXPECT_EQ(keys("Make Group"), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_G)}));
    EXPECT_EQ(keys("Ungroup"), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)}));
    EXPECT_EQ(keys("Exit"), QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_Q)}));
    EXPECT_TRUE(keys("Rotate 180°").isEmpty());
    EXPECT_EQ(keys("Align Left"), QList<QKeySequence>({QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_L)}));
    // The standard Close key differs between platforms, so it is not spelled out.
    EXPECT_EQ(form.commands().closeShortcut()->key(), QKeySequence(QKeySequence::Close));
    EXPECT_EQ(form.commands().resetShortcut()->key(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    // An action's shortcut works only once the action has been added to a widget.
    EXPECT_TRUE(form.actions().contains(form.commands().action(QStringLiteral("Select All"))));
}

TEST_F(MainFormTest, AltShiftHReachesCenterGroupHorizontally)
{
    MainForm& form = build();
    QAction* center = form.commands().action(QStringLiteral("Center Group Horizontally"));
    QAction* rotate = form.commands().action(QStringLiteral("Rotate 180°"));
    // A disabled action ignores its shortcut, so both are enabled to give either one the chance to
    // fire.
    center->setEnabled(true);
    rotate->setEnabled(true);
    form.addAction(center);
    form.addAction(rotate);
    form.show();
    form.activateWindow();
    // Shortcuts are matched against the active window, so the key press has to wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QSignalSpy centered(center, &QAction::triggered);
    QSignalSpy rotated(rotate, &QAction::triggered);
    QTest::keyClick(&form, Qt::Key_H, Qt::AltModifier | Qt::ShiftModifier);
    // If both actions held the key, Qt would treat it as ambiguous and trigger neither, so a count
    // of 1 also proves sole ownership.
    EXPECT_EQ(centered.count(), 1);
    EXPECT_EQ(rotated.count(), 0);
}
