// The gear dialog: its linked sizes, and through the Gear action on a real
// board page its live preview, OK and Cancel.
#include "FilesFixture.h"

#include "bits/Bit.h"
#include "bits/dialogs/BitSelect.h"
#include "board/BoardRenderService.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "mainwindow/GearDialog.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/ToolsController.h"
#include "support/NullRenderService.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <numbers>

namespace geardialogtests {

namespace {

// Installs the null render service for as long as it lives, so the boards of the GearTool tests
// are served by it. The destructor clears the instance so that no pointer to a destroyed object
// stays registered.
class QuietRenderer : public NullRenderService {
public:
    QuietRenderer() { setInstance(this); }
    ~QuietRenderer() override { setInstance(nullptr); }
};

// Walks the tree with a new iterator on every call, so it can also be used in the middle of a
// dialog, while the preview changes the list.
int carvingCount(Board* board)
{
    int count = 0;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
        ++count;
    return count;
}

// Draws a 128 by 64 rectangle from the given corner: (100, 100) gives (228, 100), (228, 164) and
// (100, 164) as the other corners. The closing side comes from setAutoClose, not from a repeated
// first vertex. It records no check point, so a test that wants an undo step sets one first.
Carving* rectangle(Board* board, double x, double y)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(x, y), QPointF(x + 128, y), QPointF(x + 128, y + 64), QPointF(x, y + 64)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->setAutoClose(true);
    return c;
}

// What of a history the user sees: its done steps and labels.
struct HistoryState {
    int position = 0;
    // Kept beside the position because steps left behind after the current one would change this
    // count but not the position.
    int events = 0;
    QString label;
    bool modified = false;
    bool operator==(const HistoryState&) const = default;
};
// Copies the values out, so a state taken before the dialog stays as it was while the history
// moves on.
HistoryState stateOf(Undo* history)
{
    return {history->position, int(history->events.size()), history->lastCheckPoint(), history->modified};
}
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HistoryState. A failed comparison then prints, for example, "1/1 Add Rectangle modified" instead
// of raw bytes.
void PrintTo(const HistoryState& s, std::ostream* out)
{
    *out << s.position << "/" << s.events << " " << s.label.toStdString() << (s.modified ? " modified" : "");
}

} // namespace

TEST(GearDialogLinks, ARackIsMeasuredByItsLength)
{
    GearDialog dialog(nullptr, {}, nullptr);
    EXPECT_EQ(dialog.sizeLabel->text(), QStringLiteral("Pitch diameter:"));
    // The dialog starts with 18 teeth at pitch 8, and 18 / 8 = 2.25.
    EXPECT_DOUBLE_EQ(dialog.sizeBox->value(), 2.25);
    EXPECT_TRUE(dialog.boreBox->isEnabled());
    EXPECT_EQ(dialog.bitButton->text(), QStringLiteral("(default)"));

    dialog.typeBox->setCurrentIndex(GearDialog::Rack);
    EXPECT_EQ(dialog.sizeLabel->text(), QStringLiteral("Length:"));
    // The length is the pitch diameter times pi: 2.25 * pi = 7.0686. The box keeps three decimals,
    // so it holds 7.069, which the next check pins down.
    EXPECT_NEAR(dialog.sizeBox->value(), 18 * std::numbers::pi / 8, 0.0005);
    EXPECT_DOUBLE_EQ(dialog.sizeBox->value(), 7.069);
    // 240 is the largest tooth count, 120, over a pitch of 0.5. The tolerance allows for the box
    // rounding its maximum.
    EXPECT_NEAR(dialog.sizeBox->maximum(), 240 * std::numbers::pi, 0.001);
    EXPECT_FALSE(dialog.boreBox->isEnabled());
    // The teeth and pitch stay.
    EXPECT_EQ(dialog.teethBox->value(), 18);
    EXPECT_DOUBLE_EQ(dialog.pitchBox->value(), 8);

    dialog.typeBox->setCurrentIndex(GearDialog::Spur);
    EXPECT_EQ(dialog.sizeLabel->text(), QStringLiteral("Pitch diameter:"));
    EXPECT_DOUBLE_EQ(dialog.sizeBox->value(), 2.25);
    EXPECT_TRUE(dialog.boreBox->isEnabled());
}

// Teeth, pitch and size are tied by size = teeth / pitch, so changing one must move another. The
// one the user set longest ago gives way, and a value that was only recomputed does not count as
// set. In an untouched dialog the size gives way first, then the pitch.
TEST(GearDialogLinks, TheLeastRecentlyChangedValueIsRecomputed)
{
    {
        // A pitch diameter typed right after the teeth changes the pitch.
        GearDialog dialog(nullptr, {}, nullptr);
        // The size follows first: 24 / 8 = 3.0. Typing 4.0 then leaves the teeth alone, as they
        // were just set, and moves the pitch to 24 / 4 = 6.
        dialog.teethBox->setValue(24);
        EXPECT_DOUBLE_EQ(dialog.sizeBox->value(), 3.0);
        dialog.sizeBox->setValue(4.0);
        EXPECT_EQ(dialog.teethBox->value(), 24);
        EXPECT_DOUBLE_EQ(dialog.pitchBox->value(), 6.0);
    }
    {
        // Teeth typed right after the pitch change the pitch diameter.
        GearDialog dialog(nullptr, {}, nullptr);
        // 18 / 10 = 1.8. The size was only recomputed here, so it is still the oldest when the
        // teeth change, and it moves again to 20 / 10 = 2.0.
        dialog.pitchBox->setValue(10);
        EXPECT_DOUBLE_EQ(dialog.sizeBox->value(), 1.8);
        dialog.teethBox->setValue(20);
        EXPECT_DOUBLE_EQ(dialog.pitchBox->value(), 10);
        EXPECT_DOUBLE_EQ(dialog.sizeBox->value(), 2.0);
    }
    {
        // Size, then pitch: the teeth follow, rounded and held to 3 to 120.
        GearDialog dialog(nullptr, {}, nullptr);
        // 18 teeth over 3.0 give pitch 6. With size and pitch both set by hand, the teeth are the
        // ones left to follow.
        dialog.sizeBox->setValue(3.0);
        EXPECT_DOUBLE_EQ(dialog.pitchBox->value(), 6.0);
        dialog.pitchBox->setValue(7.5);
        EXPECT_EQ(dialog.teethBox->value(), 23); // 22.5 rounds away from zero
        // About 1.5 teeth would fit, so the count is raised to the minimum of 3.
        dialog.pitchBox->setValue(0.5);
        EXPECT_EQ(dialog.teethBox->value(), 3);
        dialog.sizeBox->setValue(200);
        // Now the pitch is the oldest: 3 teeth over 200 in.
        EXPECT_DOUBLE_EQ(dialog.pitchBox->value(), 0.5);
    }
    {
        // A rack's teeth come from its length over pi.
        GearDialog dialog(nullptr, {}, nullptr);
        dialog.typeBox->setCurrentIndex(GearDialog::Rack);
        // The pitch gives way first, to 18 * pi / 10, or about 5.65. Setting the pitch next makes
        // the teeth follow from the length.
        dialog.sizeBox->setValue(10.0);
        dialog.pitchBox->setValue(4.0);
        EXPECT_EQ(dialog.teethBox->value(), 13); // 40 / pi = 12.7
    }
}

// One edit also moves a linked box, whose own change must not be announced again. Listeners get a
// single gearChanged per edit, so the preview need not be redrawn twice for it.
TEST(GearDialogLinks, ChangesAreAnnouncedOnce)
{
    GearDialog dialog(nullptr, {}, nullptr);
    int changes = 0;
    QObject::connect(&dialog, &GearDialog::gearChanged, [&] { ++changes; });
    dialog.teethBox->setValue(30);
    EXPECT_EQ(changes, 1);
    dialog.typeBox->setCurrentIndex(GearDialog::InternalRing);
    EXPECT_EQ(changes, 2);
    dialog.pressureBox->setValue(25);
    dialog.boreBox->setValue(0.5);
    EXPECT_EQ(changes, 4);
    const GearDialog::Values values = dialog.values();
    EXPECT_EQ(values.type, GearDialog::InternalRing);
    EXPECT_EQ(values.teeth, 30);
    EXPECT_DOUBLE_EQ(values.pressure, 25);
    EXPECT_DOUBLE_EQ(values.bore, 0.5);
    EXPECT_EQ(dialog.tabHeightBox->currentText(), QStringLiteral("1/8 in"));
    EXPECT_EQ(dialog.tabWidthBox->count(), 8);
}

// Runs the real Gear action on a built form. The dialog is answered through the scripted prompts,
// so answerGear() has to be called before the action is triggered; the results can be checked as
// soon as trigger() returns.
class GearTool : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        build();
    }
    MainForm& form() { return *m_form; }
    QAction* act(const char* name) { return form().commands().action(QString::fromUtf8(name)); }
    // Answers the next dialog with `result` after `fill` ran on it.
    void answerGear(int result, std::function<void(GearDialog*)> fill = {})
    {
        // Runs while the dialog is up, before the result is given. `fill` is captured by value
        // because answerGear() returns long before that. The ASSERT inside leaves only this
        // lambda, so the test itself goes on after the failure is reported.
        prompts().answer(result, [this, fill](QDialog* shown) {
            auto* gear = qobject_cast<GearDialog*>(shown);
            ASSERT_NE(gear, nullptr);
            seenModality = gear->windowModality();
            if (fill)
                fill(gear);
        });
    }

    // Members are constructed before SetUp() runs, so the renderer is in place when build() makes
    // the form.
    QuietRenderer renderer;
    // Kept here because the dialog is done by the time the test checks it. It starts as NonModal,
    // so a dialog that never came up fails a check for WindowModal.
    Qt::WindowModality seenModality = Qt::NonModal;
};

TEST_F(GearTool, CancelLeavesTheBoardAndHistoryAsTheyWere)
{
    Board* board = openNew(form());
    // Gives the history a step of its own before the preview starts. A rollback that went one step
    // too far would take the rectangle with it and be noticed.
    board->undoHistory()->checkPoint(QStringLiteral("Add Rectangle"));
    rectangle(board, 100, 100);
    const HistoryState before = stateOf(board->undoHistory());
    const int carvings = carvingCount(board);
    act("Circle Tool")->trigger();

    // No real count is negative, so the comparison below fails if the dialog callback never ran.
    int previewCarvings = -1;
    answerGear(QDialog::Rejected, [&](GearDialog* gear) {
        // Counted before a box is touched: the preview is already on the board when the dialog
        // opens.
        previewCarvings = carvingCount(board);
        // These edits change the gear twice more, so Cancel has to clear away the latest preview
        // and not just the first.
        gear->teethBox->setValue(24);
        gear->typeBox->setCurrentIndex(GearDialog::Rack);
    });
    act("Gear Tool")->trigger();
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked.last().title, QStringLiteral("GearDialog"));
    EXPECT_EQ(seenModality, Qt::WindowModal);
    EXPECT_GT(previewCarvings, carvings);

    EXPECT_EQ(carvingCount(board), carvings);
    // Covers the modified flag too: a cancelled gear must not leave the board marked as changed.
    EXPECT_EQ(stateOf(board->undoHistory()), before);
    // Back to the tool before the Gear action.
    EXPECT_EQ(form().tools().currentTool(), MainForm::CircleTool);
    EXPECT_TRUE(act("Circle Tool")->isChecked());
    EXPECT_FALSE(act("Gear Tool")->isChecked());
}

TEST_F(GearTool, OkKeepsOneGearAsOneStep)
{
    Board* board = openNew(form());
    BoardWin* view = form().activeWin();
    const int carvings = carvingCount(board);
    act("Rectangle Tool")->trigger();
    answerGear(QDialog::Accepted, [](GearDialog* gear) {
        // Two edits before OK, so more than one preview has been drawn, yet the history may end up
        // with only one step for them.
        gear->teethBox->setValue(30);
        gear->pressureBox->setValue(14.5);
    });
    act("Gear Tool")->trigger();
    EXPECT_GT(carvingCount(board), carvings);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Add Gear"));
    // The accepted values are kept in the view, from where the next gear dialog is preset.
    EXPECT_EQ(view->gearTeeth, 30);
    EXPECT_DOUBLE_EQ(view->gearPressureAngle, 14.5);
    // Accepting ends at the pointer and not at the rectangle tool used before; Cancel is the case
    // that restores the earlier tool.
    EXPECT_EQ(form().tools().currentTool(), MainForm::PointerTool);
    EXPECT_FALSE(act("Gear Tool")->isChecked());

    // One undo takes the whole gear away.
    form().editCommands().editUndo();
    // Had an earlier preview left a step or a carving behind, one undo would not bring the count
    // back to the start.
    EXPECT_EQ(carvingCount(board), carvings);
}

TEST_F(GearTool, AnEditMadeMeanwhileIsNeverRolledBack)
{
    Board* board = openNew(form());
    // Gives Select All something to duplicate besides the preview.
    rectangle(board, 100, 100);
    int withEdit = -1;
    answerGear(QDialog::Rejected, [&](GearDialog* gear) {
        // Something else records a step on the board while the dialog is up.
        form().editCommands().editSelectAll();
        form().editCommands().editDuplicate();
        // Taken with the preview still on the board, so the preview's carvings are part of the
        // count.
        withEdit = carvingCount(board);
        // The preview may no longer roll back over it.
        gear->teethBox->setValue(40);
        // An edit normally replaces the preview. Here the count has to stay the same, so the old
        // preview is not taken away and no second gear is added either.
        EXPECT_EQ(carvingCount(board), withEdit);
    });
    act("Gear Tool")->trigger();
    ASSERT_GT(withEdit, 0);
    // Cancel keeps everything as well: undoing the preview would mean going back through the
    // duplicate recorded on top of it.
    EXPECT_EQ(carvingCount(board), withEdit);
    EXPECT_EQ(board->undoHistory()->lastCheckPoint(), QStringLiteral("Duplicate"));
}

TEST_F(GearTool, WithoutABoardViewOnlyTheToolReturns)
{
    // No board is open in this test, and QAction::trigger() does nothing on a disabled action, so
    // both actions are switched on by hand.
    act("Gear Tool")->setEnabled(true);
    act("Circle Tool")->setEnabled(true);
    act("Circle Tool")->trigger();
    answerGear(QDialog::Accepted, [](GearDialog* gear) {
        EXPECT_EQ(gear->teethBox->value(), 18);
        EXPECT_DOUBLE_EQ(gear->pitchBox->value(), 8);
        EXPECT_DOUBLE_EQ(gear->pressureBox->value(), 20);
        EXPECT_DOUBLE_EQ(gear->boreBox->value(), 0.25);
    });
    act("Gear Tool")->trigger();
    EXPECT_EQ(form().tools().currentTool(), MainForm::PointerTool);
    // Only the dialog was asked: accepting a gear with no board to put it on brings up no message.
    EXPECT_EQ(prompts().asked.size(), 1);
}

TEST_F(GearTool, TheViewsSettingsPresetTheDialog)
{
    openNew(form());
    BoardWin* view = form().activeWin();
    view->gearType = GearDialog::InternalRing;
    view->gearTeeth = 40;
    view->gearPitch = 10;
    answerGear(QDialog::Rejected, [](GearDialog* gear) {
        EXPECT_EQ(gear->typeBox->currentIndex(), int(GearDialog::InternalRing));
        EXPECT_EQ(gear->teethBox->value(), 40);
        // The view stores no size here; it is worked out from the preset teeth and pitch as 40 /
        // 10 = 4.0.
        EXPECT_DOUBLE_EQ(gear->sizeBox->value(), 4.0);
    });
    act("Gear Tool")->trigger();
    EXPECT_EQ(prompts().asked.size(), 1);
}

namespace {

// A chooser that answers at once with the bit the test put in `answer`,
// keeping what it was asked.
class ScriptedChooser : public BitSelect {
public:
    // The state is static because the dialog makes its chooser through a plain factory function,
    // and each click on the bit button makes a new one. The test can set answers before a chooser
    // exists and read the records afterwards.
    static inline Bit* answer = nullptr;
    static inline int accepted = 1;
    // Starts as a different operation from the one the test expects, so the check cannot pass
    // unless setBit() was called.
    static inline BitOperation askedFor = BoardBit;
    static inline Bit* offered = nullptr;
    static inline bool depthOff = false, passOff = false, insetOff = false;

    static BitSelect* make(Board*, int, QWidget*, const QString&) { return new ScriptedChooser; }

    Bit* bit() override { return answer; }
    void setBit(Bit* bit, BitOperation operation) override
    {
        offered = bit;
        askedFor = operation;
    }
    void disableDepth() override { depthOff = true; }
    double depth() const override { return 0; }
    void setDepth(double) override {}
    void disableMaxPassDepth() override { passOff = true; }
    double maxPassDepth() const override { return 0; }
    void setMaxPassDepth(double) override {}
    void disableInset() override { insetOff = true; }
    double inset() const override { return 0; }
    void setInset(double) override {}
    void disableCleanPass() override {}
    bool cleanPass() const override { return false; }
    void setCleanPass(bool) override {}
    void disableSettings() override {}
    // Returns at once without an event loop; 1 is the value of QDialog::Accepted and 0 that of
    // QDialog::Rejected.
    int exec() override { return accepted; }
};

} // namespace

TEST_F(GearTool, TheCutBitChosenInTheDialogCutsTheGearOut)
{
    Board* board = openNew(form());
    // The gear keeps pointing at its bit until the board goes at tear-down.
    static Bit* const spiral = new Bit;
    Bit& chosen = *spiral;
    chosen.description.name = QStringLiteral("1/8 in Spiral");
    ScriptedChooser::answer = &chosen;
    BitSelect::setFactory(&ScriptedChooser::make);
    QString shownBefore, shownAfter;
    answerGear(QDialog::Accepted, [&](GearDialog* gear) {
        // A cancelled chooser changes nothing, an accepted one sets the bit.
        ScriptedChooser::accepted = 0;
        // The first click is refused and the second accepted. The button's text is saved after
        // each, since the dialog is gone when the test compares them.
        gear->bitButton->click();
        shownBefore = gear->bitButton->text();
        ScriptedChooser::accepted = 1;
        gear->bitButton->click();
        shownAfter = gear->bitButton->text();
    });
    act("Gear Tool")->trigger();
    // The factory is global, so it is reset before the checks; otherwise later tests would get the
    // scripted chooser too.
    BitSelect::setFactory(nullptr);

    EXPECT_EQ(ScriptedChooser::askedFor, BitSelect::CutOutBit);
    EXPECT_TRUE(ScriptedChooser::depthOff && ScriptedChooser::passOff && ScriptedChooser::insetOff);
    EXPECT_NE(shownBefore, chosen.description.name);
    EXPECT_EQ(shownAfter, chosen.description.name);
    int cutWithIt = 0;
    CarvingNodeIterator it(board->rootList(0), CarvingNodeIterator::CarvingsOnly);
    for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
        // The cast holds because the iterator was told to return carvings only.
        const Carving* c = static_cast<Carving*>(node);
        // A carving may have no current cut, so the pointer is tested first. The bit is compared
        // by address: the gear must refer to the very object the chooser returned.
        if (c->currentCut && c->currentCut->cutBit == &chosen)
            ++cutWithIt;
    }
    // At least one, since a gear may be made of several carvings and the cut-out bit need not cut
    // them all.
    EXPECT_GE(cutWithIt, 1);
}

} // namespace geardialogtests
