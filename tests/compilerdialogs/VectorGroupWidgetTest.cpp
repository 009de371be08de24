// The vector group panel: what it shows on opening, the laser form, OK and
// Cancel, the bit choosers, and what it takes from and gives back to the
// main window.
#include "VectorGroupPanelFixture.h"

#include "bits/Bit.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

namespace {

// Takes the text by value because validate() wants a string it may modify. A field without a
// validator counts as accepting everything.
QValidator::State check(QLineEdit* edit, QString text)
{
    int pos = 0;
    return edit->validator() ? edit->validator()->validate(text, pos) : QValidator::Acceptable;
}

} // namespace

TEST_F(VectorGroupPanel, OpensOnAGroupWithoutPocketBit)
{
    ASSERT_EQ(data().pocketBit, nullptr);
    ASSERT_TRUE(open());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Edit Vector Group"));
    EXPECT_EQ(panel->choosePocketBitButton->text(), QStringLiteral("No Bit"));
    EXPECT_EQ(panel->stepoverLineEdit->text(), QStringLiteral("80"));
    EXPECT_EQ(panel->maxDepthLineEdit->text(), QStringLiteral("0.375"));
    EXPECT_FALSE(panel->isLaserMode());
    ASSERT_TRUE(data().boundaryBit);
    EXPECT_EQ(panel->chooseCenterlineBitButton->text(), data().boundaryBit->description.name);
    EXPECT_TRUE(panel->alternatingRadioButton->isChecked());
    EXPECT_EQ(panel->mode(), VectorGroupData::Alternating);
    // The panel edits a copy, not the group's own data.
    EXPECT_NE(panel->editedData(), group->vectorGroupData);
    EXPECT_EQ(panel->editedData()->regions.size(), data().regions.size());
}

TEST_F(VectorGroupPanel, ModeButtonsFollowTheDataAndSetIt)
{
    // Set before opening, since the panel takes its copy of the data then and a later change to
    // the group would not reach it.
    data().toolMode = VectorGroupData::All;
    ASSERT_TRUE(open());
    EXPECT_TRUE(panel->allRadioButton->isChecked());
    EXPECT_EQ(panel->mode(), VectorGroupData::All);
    // A click, unlike setChecked(), goes the way a user's choice does, and the mode must end up in
    // the copy as well as in the button.
    panel->toggleRadioButton->click();
    EXPECT_EQ(panel->mode(), VectorGroupData::Toggle);
    EXPECT_EQ(panel->editedData()->toolMode, VectorGroupData::Toggle);
    // Choosing a mode is not an edit of its own.
    EXPECT_FALSE(panel->editedData()->changed);
}

TEST_F(VectorGroupPanel, StepoverTakesOneToOneHundred)
{
    ASSERT_TRUE(open());
    QLineEdit* field = panel->stepoverLineEdit;
    // One text typed into the field, the percentage the copy must hold afterwards, and the
    // validator's verdict.
    struct Row {
        const char* text;
        double stored;
        QValidator::State state;
    };
    // The order matters, as the rows share one panel. The refused texts come first, while the
    // initial 80 still stands; after "1" is accepted a refused row would have to expect 1 instead.
    const Row rows[] = {
        {"0", 80, QValidator::Intermediate}, {"101", 80, QValidator::Invalid},
        {"-5", 80, QValidator::Invalid},     {"abc", 80, QValidator::Invalid},
        {"1", 1, QValidator::Acceptable},    {"100", 100, QValidator::Acceptable},
        {"45", 45, QValidator::Acceptable},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const QString text = QString::fromLatin1(r.text);
        // Compares only accepted against not accepted, so Intermediate and Invalid count as the
        // same here.
        EXPECT_EQ(check(field, text) == QValidator::Acceptable, r.state == QValidator::Acceptable);
        // The slot is called directly because QLineEdit::setText() does not emit textEdited. It
        // also shows that the slot refuses bad text by itself, without the validator in front of
        // it.
        panel->on_stepoverLineEdit_textEdited(text);
        EXPECT_EQ(panel->editedData()->stepOverPercent, r.stored);
    }
    // The tool tip still explains what the percentage is of.
    EXPECT_TRUE(field->toolTip().contains(QStringLiteral("RADIUS")));
}

TEST_F(VectorGroupPanel, DepthTakesZeroToTheBoundaryBitsMaximum)
{
    ASSERT_TRUE(open());
    // The limit comes from the bit, not from a constant, so the test asks the bit. The check that
    // it exceeds 0.1 makes sure the depth accepted below is within range.
    const double most = data().boundaryBit->maxDepth();
    ASSERT_GT(most, 0.1);
    // Above the limit and below zero both leave the earlier 0.375 in place; the value is not
    // clamped to the nearest bound.
    panel->on_maxDepthLineEdit_textEdited(QString::number(most + 0.5));
    EXPECT_EQ(panel->editedData()->maxDepth, 0.375);
    panel->on_maxDepthLineEdit_textEdited(QStringLiteral("-0.1"));
    EXPECT_EQ(panel->editedData()->maxDepth, 0.375);
    panel->on_maxDepthLineEdit_textEdited(QStringLiteral("0.1"));
    EXPECT_EQ(panel->editedData()->maxDepth, 0.1);
    // The accepted depth went into the panel's copy; the group keeps its own until OK.
    EXPECT_EQ(data().maxDepth, 0.375);
}

// The same group with laser settings of its own. That alone is enough to open the panel in its
// laser form; the board's laser flag is not set here.
class LaserVectorGroupPanel : public VectorGroupPanel {
protected:
    void SetUp() override
    {
        VectorGroupPanel::SetUp();
        own = LaserSettings::fromMaterial(board->laserMaterial(), LaserSettings::Raster);
        // Both values are plain to tell from defaults in the fields, and 2.5 is exact in a float,
        // so tests can compare the speed with ==.
        own.etch = {35, 2.5f};
        group->setLaserSettings(own, false);
    }
    // Kept as the reference for the Cancel test, which compares the whole settings and not just
    // the two fields.
    LaserSettings own;
};

TEST_F(LaserVectorGroupPanel, OpensWithTheEtchingBitAndTheEtchFields)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(panel->isLaserMode());
    ASSERT_TRUE(Board::etchingBit());
    // Laser mode replaces the bit and the depth in the copy: the group's depth is 0.375, the
    // copy's 0.1. The last check of this test makes sure that the replacement stops at the copy.
    EXPECT_EQ(panel->editedData()->boundaryBit, Board::etchingBit());
    EXPECT_EQ(panel->editedData()->maxDepth, 0.1);
    EXPECT_TRUE(panel->editedData()->laser);
    EXPECT_TRUE(panel->choosePocketBitButton->isHidden());
    EXPECT_TRUE(panel->pocketBitLabel->isHidden());
    EXPECT_EQ(panel->boundaryBitLabel->text(), QStringLiteral("Boundary"));
    EXPECT_TRUE(panel->chooseCenterlineBitButton->isCheckable());
    EXPECT_EQ(panel->chooseCenterlineBitButton->text(), QStringLiteral("Enabled"));
    EXPECT_EQ(panel->maxDepthLabel->text(), QStringLiteral("Etch Power (%)"));
    // The stepover and depth fields are reused for speed and power, so their slots must look at
    // the mode before deciding where a value goes.
    EXPECT_EQ(panel->stepoverLabel->text(), QStringLiteral("Etch Speed (ips)"));
    EXPECT_EQ(panel->maxDepthLineEdit->text(), QStringLiteral("35"));
    EXPECT_EQ(panel->stepoverLineEdit->text(), QStringLiteral("2.5"));
    auto* perMinute = panel->findChild<QLabel*>(QStringLiteral("perMinuteLabel"));
    ASSERT_TRUE(perMinute);
    EXPECT_EQ(panel->gridLayout_3->itemAtPosition(3, 1)->widget(), perMinute);
    // Nothing of the group's data changed by opening.
    EXPECT_FALSE(data().laser);
}

TEST_F(LaserVectorGroupPanel, OutOfRangeFieldsChangeNothingAndCancelPutsThePowerBack)
{
    ASSERT_TRUE(open());
    // Power takes whole numbers, so "2.5" is refused here although the same text is a valid speed.
    // 101 and -1 lie just outside the percentage range.
    for (const char* text : {"101", "-1", "fifty", "2.5"})
        panel->on_maxDepthLineEdit_textEdited(QString::fromLatin1(text));
    EXPECT_EQ(group->laserSettings.etch.power, 35);
    // Zero is refused for the speed, unlike for the power, and so is an empty field. The stored
    // 2.5 outlasts each of them.
    for (const char* text : {"0", "-2", "250", ""})
        panel->on_stepoverLineEdit_textEdited(QString::fromLatin1(text));
    EXPECT_EQ(group->laserSettings.etch.speed, 2.5f);

    // The form writes the group's settings at once ...
    panel->on_maxDepthLineEdit_textEdited(QStringLiteral("80"));
    panel->on_stepoverLineEdit_textEdited(QStringLiteral("4"));
    EXPECT_EQ(group->laserSettings.etch.power, 80);
    EXPECT_EQ(group->laserSettings.etch.speed, 4.0f);
    // ... and Cancel takes it back.
    panel->on_buttonCancel_clicked(false);
    settle();
    // Cancel has to put back the full settings, since the slots wrote to the group itself and not
    // to the copy that is thrown away.
    EXPECT_TRUE(group->laserSettings.identicalTo(own));
}

TEST_F(VectorGroupPanel, CancelOnALaserBoardLeavesTheGroupWithoutSettingsOfItsOwn)
{
    // Here the board is the laser one and the group has no settings, the other way into laser
    // mode. The next line pins the starting point, without which the final check would prove
    // nothing.
    board->laser = true;
    ASSERT_EQ(group->laserSettings.op, LaserSettings::None);
    ASSERT_TRUE(open());
    ASSERT_TRUE(panel->isLaserMode());
    // Opening gave the group the material's settings for the form to edit.
    EXPECT_EQ(group->laserSettings.op, LaserSettings::Raster);
    EXPECT_EQ(panel->maxDepthLineEdit->text(), QString::number(board->laserMaterial().etch.power));
    panel->on_maxDepthLineEdit_textEdited(QStringLiteral("12"));
    panel->on_buttonCancel_clicked(false);
    settle();
    // Putting the old power back would not be enough: the group had no settings, so the ones made
    // for the form must go entirely. Otherwise the cancelled 12 or the material's values would
    // stay with the group.
    EXPECT_EQ(group->laserSettings.op, LaserSettings::None);
}

TEST_F(LaserVectorGroupPanel, OkKeepsTheLaserSettingsTheFormWrote)
{
    ASSERT_TRUE(open());
    // The value is in the group before OK, so OK has nothing to copy; it must just not run the
    // restoring that Cancel does.
    panel->on_maxDepthLineEdit_textEdited(QStringLiteral("60"));
    panel->on_buttonOk_clicked(false);
    settle();
    EXPECT_EQ(group->laserSettings.etch.power, 60);
}

TEST_F(LaserVectorGroupPanel, TheBoundarySwitchIsAPanelChange)
{
    // The pointer is kept to tell whether OK swapped the data or left it.
    CarvingVectorGroupData* before = group->vectorGroupData;
    ASSERT_TRUE(open());
    // Fetched while the panel lives. After OK the group holds this object, so it may still be
    // compared and read once the panel is deleted.
    VectorGroupData* copy = panel->editedData();
    // In laser mode this button is a switch, not a way to the chooser, hence the check that the
    // chooser ran zero times. The toggle must also mark the copy as changed, or OK would keep the
    // old data and lose it.
    panel->chooseCenterlineBitButton->click();
    EXPECT_FALSE(copy->boundaryEnabled);
    EXPECT_EQ(panel->chooseCenterlineBitButton->text(), QStringLiteral("Disabled"));
    EXPECT_EQ(host.chooser.runs, 0);
    panel->on_buttonOk_clicked(false);
    settle();
    EXPECT_NE(group->vectorGroupData, before);
    EXPECT_EQ(group->vectorGroupData, copy);
    EXPECT_FALSE(group->vectorGroupData->boundaryEnabled);
}

// Without an edit OK drops the copy and the group keeps the same data object. Hide is therefore
// written to that old object directly, without counting as a change.
TEST_F(VectorGroupPanel, OkWithoutChangesKeepsTheDataButStoresHide)
{
    CarvingVectorGroupData* before = group->vectorGroupData;
    const auto regions = data().regions.size();
    ASSERT_FALSE(before->hidden);
    ASSERT_TRUE(open());
    panel->hidePushButton->click();
    EXPECT_TRUE(panel->hidePushButton->isChecked());
    EXPECT_TRUE(panel->hidePushButton->styleSheet().contains(QStringLiteral("magenta")));
    // Hide itself waits for OK.
    EXPECT_FALSE(before->hidden);
    panel->on_buttonOk_clicked(false);
    settle();
    // Same pointer, not just equal contents: replacing the data for a mere Hide would be a swap
    // for nothing.
    EXPECT_EQ(group->vectorGroupData, before);
    EXPECT_TRUE(before->hidden);
    EXPECT_EQ(data().regions.size(), regions);
    EXPECT_FALSE(group->changed);
}

TEST_F(VectorGroupPanel, OkAfterAMemberChangeTakesTheCopyAndClearsTheFlag)
{
    CarvingVectorGroupData* before = group->vectorGroupData;
    // Stands for a member added or removed before the panel opened. The panel itself sees no edit,
    // yet OK must take the copy because the group's flag asks for it, and then clear the flag.
    group->changed = true;
    ASSERT_TRUE(open());
    VectorGroupData* copy = panel->editedData();
    panel->on_buttonOk_clicked(false);
    settle();
    EXPECT_EQ(group->vectorGroupData, copy);
    EXPECT_NE(group->vectorGroupData, before);
    EXPECT_FALSE(group->changed);
}

TEST_F(VectorGroupPanel, OkAfterAClickHandsTheCopyOverAsOneUndoStep)
{
    CarvingVectorGroupData* before = group->vectorGroupData;
    // The first region that belongs to B; its id is valid in the copy too, which is how the two
    // states are compared below.
    const unsigned short inner = data().nodeRegions.value(b).value(0);
    const RegionInfo::State was = data().state(inner);
    ASSERT_TRUE(open());
    panel->toggleRadioButton->click();
    BoardPixel pixel;
    // (55,55) is in group coordinates and lies inside B, which spans 40 to 70. centerlineRegion()
    // is called directly, so the mapping from a mouse position plays no part here.
    pixel.x = 55;
    pixel.y = 55;
    panel->editView()->centerlineRegion(pixel, panel->mode());
    VectorGroupData* copy = panel->editedData();
    EXPECT_NE(copy->state(inner), was);
    EXPECT_EQ(data().state(inner), was);
    panel->on_buttonOk_clicked(false);
    settle();
    ASSERT_EQ(group->vectorGroupData, copy);
    // data() now reaches the copy, so this reads the state the click made, while the same call
    // before OK read the old one.
    EXPECT_NE(data().state(inner), was);
    // One undo gives the old data back.
    ASSERT_TRUE(board->undoHistory()->undo(nullptr, false));
    // Compares addresses: OK must keep the replaced data alive for the undo step instead of
    // deleting it. Redo below has to bring back the very same copy in turn.
    EXPECT_EQ(group->vectorGroupData, before);
    EXPECT_EQ(data().state(inner), was);
    ASSERT_TRUE(board->undoHistory()->redo(nullptr));
    EXPECT_EQ(group->vectorGroupData, copy);
}

TEST_F(VectorGroupPanel, CancelLeavesTheGroupAsItWas)
{
    CarvingVectorGroupData* before = group->vectorGroupData;
    const unsigned short inner = data().nodeRegions.value(b).value(0);
    const RegionInfo::State was = data().state(inner);
    ASSERT_TRUE(open());
    // Reset changes regions in the copy and Hide only checks a button, so Cancel has two different
    // kinds of pending change to drop.
    panel->on_resetPushButton_clicked(false);
    panel->hidePushButton->click();
    panel->on_buttonCancel_clicked(false);
    settle();
    EXPECT_EQ(group->vectorGroupData, before);
    EXPECT_EQ(data().state(inner), was);
    EXPECT_FALSE(before->hidden);
}

TEST_F(VectorGroupPanel, ChoosingTheBoundaryBit)
{
    Bit* chosen = BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting"));
    ASSERT_TRUE(chosen);
    // The new bit must differ from the current one, or the checks after the cancelled and the
    // accepted run could not tell them apart.
    ASSERT_NE(chosen, data().boundaryBit);
    ASSERT_TRUE(open());
    QLineEdit* depthField = panel->maxDepthLineEdit;
    // Called from within exec(), the only moment to see that the panel blanks its depth field
    // while the chooser is open. The pointer stays valid, as the panel lives until the end of the
    // test.
    host.chooser.readDepthField = [depthField] { return depthField->text(); };

    // Cancelled: nothing changes, the depth field is filled again.
    host.chooser.answer = 0;
    panel->on_chooseCenterlineBitButton_clicked(false);
    EXPECT_EQ(host.chooser.runs, 1);
    EXPECT_EQ(host.chooser.shownOperation, int(BitSelect::VectorBit));
    // The chooser gets the depth from the data, so blanking the field beforehand does not lose it.
    EXPECT_EQ(host.chooser.shownDepth, 0.375);
    EXPECT_EQ(host.chooser.depthFieldWhileOpen, QString());
    EXPECT_EQ(depthField->text(), QStringLiteral("0.375"));
    EXPECT_NE(panel->editedData()->boundaryBit, chosen);

    // The same script is used for a second run. Only an accepted chooser passes on its bit, depth,
    // pass depth and clean pass, and the depth field is then filled with the new 0.0625 instead of
    // the old 0.375.
    host.chooser.answer = 1;
    host.chooser.bit = chosen;
    host.chooser.depth = 0.0625;
    host.chooser.maxPassDepth = 0.03;
    host.chooser.cleanPass = true;
    panel->on_chooseCenterlineBitButton_clicked(false);
    VectorGroupData* copy = panel->editedData();
    EXPECT_EQ(copy->boundaryBit, chosen);
    EXPECT_EQ(copy->maxDepth, 0.0625);
    EXPECT_EQ(copy->boundaryMaxPassDepth, 0.03);
    EXPECT_TRUE(copy->cleanPass);
    EXPECT_EQ(panel->chooseCenterlineBitButton->text(), chosen->description.name);
    EXPECT_EQ(depthField->text(), QStringLiteral("0.0625"));
}

TEST_F(VectorGroupPanel, ChoosingThePocketBit)
{
    Bit* chosen = BitManager::getInstance()->getBit(QStringLiteral("1/8\" Cutting"));
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(open());
    // The answer stays 1 for the second run below as well, so a null bit there is a choice of no
    // bit and not a cancelled chooser.
    host.chooser.answer = 1;
    host.chooser.bit = chosen;
    host.chooser.maxPassDepth = 0.1;
    panel->on_choosePocketBitButton_clicked(false);
    EXPECT_EQ(host.chooser.shownOperation, int(BitSelect::PocketBit));
    EXPECT_EQ(panel->editedData()->pocketBit, chosen);
    EXPECT_EQ(panel->editedData()->pocketMaxPassDepth, 0.1);
    EXPECT_EQ(panel->choosePocketBitButton->text(), chosen->description.name);
    // Choosing no bit shows "No Bit" again.
    host.chooser.bit = nullptr;
    panel->on_choosePocketBitButton_clicked(false);
    EXPECT_EQ(panel->editedData()->pocketBit, nullptr);
    EXPECT_EQ(panel->choosePocketBitButton->text(), QStringLiteral("No Bit"));
    // The group never had a pocket bit and must not have picked one up from the edits to the copy.
    EXPECT_EQ(data().pocketBit, nullptr);
}

TEST_F(VectorGroupPanel, OpeningAndClosingGivesTheWindowBack)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(host.tool, 0);
    EXPECT_EQ(host.central, panel);
    EXPECT_EQ(host.surrogate, panel->editView());
    EXPECT_EQ(host.surrogateOf, active.get());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("checkNoTexture")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("setBoardWinOptions")));
    // The active board's history starts a step of the panel's own.
    Undo* history = board->undoHistory();
    // position counts the events up to the present, so the latest one is at position - 1. The
    // check also keeps that index from going below zero.
    ASSERT_GT(history->position, 0);
    UndoEvent* last = history->events.at(history->position - 1);
    ASSERT_TRUE(history->isCheckPoint(last));
    // The step is recognised by its type and name; the cast gives null for another kind of event.
    auto* step = dynamic_cast<UndoEv1<QString>*>(last);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->value1, QStringLiteral("VectorGroupEdit"));
    // The view shows a board the size of the group's extent, from its corner.
    Board* viewBoard = panel->viewBoard();
    ASSERT_TRUE(viewBoard);
    EXPECT_EQ(panel->editView()->board(), viewBoard);
    // The extent is cut to whole units. The view board starts at its own zero corner, so a point
    // on it has to be moved by the group's corner before it is looked up in the group.
    EXPECT_EQ(viewBoard->faceWidthUnits(0), int(data().bounds().width()));
    EXPECT_EQ(viewBoard->faceHeightUnits(0), int(data().bounds().height()));

    // The host is put into a wrong state on purpose. Otherwise the checks on the active view and
    // the tool would pass on what opening had left there.
    host.active = nullptr;
    host.tool = 7;
    host.calls.clear();
    panel->on_buttonCancel_clicked(false);
    settle();
    EXPECT_EQ(host.active, active.get());
    EXPECT_EQ(host.tool, 0);
    EXPECT_EQ(host.central, nullptr);
    EXPECT_EQ(host.surrogate, nullptr);
    // Taking the surrogate away names the same board view that it stood in for, now with null in
    // its place.
    EXPECT_EQ(host.surrogateOf, active.get());
    // The options are saved first, before the window work that follows can replace them.
    EXPECT_EQ(host.calls.first(), QStringLiteral("saveBoardWinOptions"));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("showWindow")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("updateActions")));
}

// OK and Cancel give the window back as they run, before the panel goes;
// a panel taken down without them (its window closing) does no window work
// in its destructor: that part runs from the event loop afterwards.
TEST_F(VectorGroupPanel, TheWindowIsGivenBackOutsideThePanelsDestructor)
{
    const QStringList windowWork{QStringLiteral("setSurrogate"), QStringLiteral("setActiveWin"),
                                 QStringLiteral("setTool 0"), QStringLiteral("updateActions"),
                                 QStringLiteral("showWindow")};
    // Asks only whether the calls were made, not in what order or how often.
    auto hasAll = [&](const QStringList& calls) {
        for (const QString& c : windowWork)
            if (!calls.contains(c))
                return false;
        return true;
    };
    for (const bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "Cancel");
        ASSERT_TRUE(open());
        // Opening makes some of the same calls, such as setTool 0, so the log has to start empty
        // for the closing.
        host.calls.clear();
        if (byOk)
            panel->on_buttonOk_clicked(false);
        else
            panel->on_buttonCancel_clicked(false);
        // Checked before settle(), while the panel still waits for deletion. The log is then
        // cleared, so that any call made by the deletion shows up as a repeat.
        EXPECT_TRUE(hasAll(host.calls)) << host.calls.join(QLatin1Char(',')).toStdString();
        host.calls.clear();
        settle();
        EXPECT_TRUE(host.calls.isEmpty()) << "the deletion does it again: "
                                          << host.calls.join(QLatin1Char(',')).toStdString();
    }

    ASSERT_TRUE(open());
    host.calls.clear();
    delete panel;
    // Cleared at once, or TearDown would delete the panel again.
    panel = nullptr;
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(QLatin1Char(',')).toStdString();
    // Delivers what the destructor posted. Qt drops events posted to a destroyed object, so the
    // receiver of this work cannot be the panel itself.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(hasAll(host.calls)) << host.calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(host.surrogate, nullptr);
    EXPECT_EQ(host.central, nullptr);
}

TEST_F(VectorGroupPanel, NoPanelForAGroupWithoutExtent)
{
    // No members means no bounds, so there is nothing to size a view board by.
    auto* empty = new CarvingVectorGroup(board, 0, nullptr);
    ASSERT_TRUE(empty->vectorGroupData);
    host.calls.clear();
    EXPECT_EQ(VectorGroupWidget::open(empty, nullptr, nullptr), nullptr);
    // A given copy is released with the refusal.
    EXPECT_EQ(VectorGroupWidget::open(empty, new VectorGroupData(), nullptr), nullptr);
    // The refusal has to come before the panel touches the window: no call at all is allowed, and
    // the tool is still the host's initial 5.
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(host.tool, 5);
}
