// The tilt window on its own and in the main window, and the path offset and
// simplify dialogs previewing on a real board: each change replaces the
// previous try, Cancel takes back exactly the tries, and work the user did
// meanwhile (or did before, when a try recorded nothing) is never undone.
#include "HoleDialogFixture.h"
#include "mainwindow/MainFormBoardHost.h"
#include "mainwindow/EditCommandsController.h"
#include "mainwindow/ToolsController.h"
#include "ShapeWindowTest.h"

#include "board/BoardCarvingInfo.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "paths/ops/PathOpsService.h"
#include "shapes/dialogs/CarvTiltDialog.h"
#include "shapes/dialogs/PathDialogs.h"
#include "widgets/Help.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace {

// ---- The tilt window on its own ----

struct TypedTilt {
    // Picks the field under test; the other axis stays at 0.
    const char* field; // "h" or "v"
    int sliderBefore;  // where that field's tilt stands before typing
    const char* typed;
    int tilt;
    const char* shown;
};

TEST(CarvTiltDialog, ReturnCommitsATypedTiltClampedToTheSliders)
{
    // Numbers are clamped to -100 to 100, and text that cannot be read as an int counts as 0, so
    // the overlong number gives 0 and not 100. The field is rewritten when its slider moves, which
    // is why the unreadable rows start at 20: the fall to 0 is then a real move.
    const TypedTilt cases[] = {
        {"h", 0, "250", 100, "100"},
        {"h", 100, "250", 100, "250"}, // the slider does not move: the text stays
        {"v", 0, "-250", -100, "-100"},
        {"h", 20, "walnut", 0, "0"},
        {"v", 20, "", 0, "0"},
        {"h", 20, "99999999999", 0, "0"}, // beyond 32 bits
        {"v", 0, "-35", -35, "-35"},
    };
    for (const TypedTilt& c : cases) {
        SCOPED_TRACE(c.typed);
        CarvTiltDialog d;
        const bool h = c.field[0] == 'h';
        // Comes before the spy is attached, so signals from setting up the row are not counted.
        d.init(h ? c.sliderBefore : 0, h ? 0 : c.sliderBefore, false);
        QSignalSpy changed(&d, &CarvTiltDialog::tiltChanged);
        QLineEdit* field = h ? d.hLineEdit : d.vLineEdit;
        field->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(h ? d.hTilt() : d.vTilt(), c.tilt);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        // The vertical slider runs against its tilt: a tilt of -35 puts it at 35.
        EXPECT_EQ(h ? d.hSlider->value() : -d.vSlider->value(), c.tilt);
        // A lower bound only, because the slider's move and the commit may both signal. It also
        // holds for the row where the slider stays at 100.
        EXPECT_GE(changed.size(), 1);
    }
}

TEST(CarvTiltDialog, SlidersInitAndNoTilt)
{
    CarvTiltDialog d;
    QSignalSpy changed(&d, &CarvTiltDialog::tiltChanged);
    // Moving the slider up gives a negative vertical tilt, and the field shows the tilt, not the
    // slider's value.
    d.vSlider->setValue(30);
    EXPECT_EQ(d.vTilt(), -30);
    EXPECT_EQ(d.vLineEdit->text(), "-30");
    EXPECT_EQ(changed.size(), 1);
    d.vSlider->setValue(0);

    d.init(10, 10, true);
    EXPECT_EQ(d.hSlider->value(), 10);
    // The vertical value given to init is a tilt, so the slider takes its negative while the field
    // keeps the sign.
    EXPECT_EQ(d.vSlider->value(), -10);
    EXPECT_EQ(d.hLineEdit->text(), "10");
    EXPECT_EQ(d.vLineEdit->text(), "10");
    EXPECT_TRUE(d.tiltMaskCheckBox->isChecked());
    EXPECT_TRUE(d.maskFallThrough());

    changed.clear();
    d.init(10, 10, true);
    // Loading the values already shown is silent, so refilling the window from an unchanged
    // selection reports no change.
    EXPECT_EQ(changed.size(), 0);

    // Once per slider that moves, once at the end.
    d.clearButton->click();
    // The sliders leave 10 and -10, which gives two signals, and the closing one makes three.
    // Clearing the box adds none of its own.
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(d.hTilt(), 0);
    EXPECT_EQ(d.vTilt(), 0);
    EXPECT_FALSE(d.maskFallThrough());
    EXPECT_FALSE(d.tiltMaskCheckBox->isChecked());
    changed.clear();
    d.clearButton->click();
    // Nothing moves this time, so only the closing signal is left.
    EXPECT_EQ(changed.size(), 1);

    // The box as the user clicks it.
    changed.clear();
    d.tiltMaskCheckBox->click();
    EXPECT_TRUE(d.maskFallThrough());
    EXPECT_EQ(changed.size(), 1);
}

TEST(CarvTiltDialog, KeypadEnterWaitsForTheFieldToLoseFocus)
{
    CarvTiltDialog d;
    QLineEdit other(&d);
    d.show();
    // A widget takes the keyboard focus only in the active window, so this must precede setFocus.
    QApplication::setActiveWindow(&d);
    d.hLineEdit->setFocus();
    QSignalSpy changed(&d, &CarvTiltDialog::tiltChanged);
    d.hLineEdit->setText("40");
    QTest::keyClick(d.hLineEdit, Qt::Key_Enter, Qt::KeypadModifier);
    // Unlike Return in the test above, keypad Enter commits nothing yet; it must not close the
    // dialog either.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(d.hTilt(), 0);
    EXPECT_TRUE(d.isVisible());
    // Sent straight to the field, so the commit on losing focus does not depend on the window
    // system delivering a focus change.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d.hLineEdit, &out);
    EXPECT_EQ(d.hTilt(), 40);
    EXPECT_EQ(d.hSlider->value(), 40);
    EXPECT_GE(changed.size(), 1);

    QSignalSpy closing(&d, &CarvTiltDialog::aboutToClose);
    d.close();
    EXPECT_EQ(closing.size(), 1);
}

// ---- In the main window, and the path dialogs ----

class TiltPathWindow : public ShapeWindowTest {
protected:
    // The base fixture is set up first; the path operations are then in place before any test
    // builds its window.
    void SetUp() override
    {
        ShapeWindowTest::SetUp();
        PathOpsService::install();
    }
    // The cast is unchecked, so this holds only while a test puts nothing but carvings at the root
    // of the board.
    QList<Carving*> carvings() const
    {
        QList<Carving*> out;
        for (CarvingNode* n : board->rootList(0))
            out.append(static_cast<Carving*>(n));
        return out;
    }
    Undo* history() const { return board->undoHistory(); }
    // The one carving besides the source: the preview.
    Carving* preview(Carving* source) const
    {
        Carving* found = nullptr;
        for (Carving* c : carvings())
            if (c != source) {
                // A second extra carving means an earlier try was left behind. The check fails the
                // test but does not stop the loop. With only the source on the board the result is
                // null.
                EXPECT_EQ(found, nullptr);
                found = c;
            }
        return found;
    }
    // A step of the user's own: a new depth for the carving's cut.
    void userEdit(Carving* c, double depth, const char* name = "Depth")
    {
        // The checkpoint comes before the change, so the new depth belongs to the step that
        // carries this name.
        history()->checkPoint(QString::fromLatin1(name));
        c->currentCut->setDepth(depth);
    }
    // Runs a menu command given as a member pointer and returns the dialog it added to the form,
    // or null if there is none. The last match is taken as the newest, and a dialog still waiting
    // for deletion would be found as well, so a test that opens several calls settle() in between.
    template <class T> T* openDialog(MainForm& form, void (CarvingPropertiesController::*command)())
    {
        (form.carvingProperties().*command)();
        const QList<T*> open = form.findChildren<T*>();
        return open.isEmpty() ? nullptr : open.last();
    }
    // Objects given to deleteLater live on until their deferred event is delivered, and no event
    // loop does that here. Call this before checking that a dialog is gone.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // How much wider the offset carving is than its source, in board units.
    static int widening(Carving* source, Carving* offset)
    {
        // The result is signed: positive when the offset lies outside its source, negative when it
        // lies inside. The flip checks rely on that. An offset of 64 units outwards adds 64 on the
        // left and on the right, so it gives 128.
        int a = 0, b = 0;
        source->dimensionsRounded(nullptr, nullptr, &a, nullptr);
        offset->dimensionsRounded(nullptr, nullptr, &b, nullptr);
        return b - a;
    }
};

TEST_F(TiltPathWindow, TheTiltWindowTiltsTheSelectionAndClosingReturnsToThePointer)
{
    MainForm& form = build();
    openDocument(form);
    Carving* c = outline(100, 100, 256, 128);
    // Written straight to the field, so it has to be set before the update below passes the
    // selection's state to the window.
    c->region = true;
    BoardCarving::updateCarvingInfo(board.get(), &form.boardHost());
    auto* tilt =
        qobject_cast<CarvTiltDialog*>(form.sideDock().panel(QLatin1String(SideDockController::CarvTiltDialogKey)));
    ASSERT_NE(tilt, nullptr);
    EXPECT_EQ(tilt->parentWidget(), &form);

    form.editCommands().showTilt();
    EXPECT_TRUE(tilt->isVisible());
    const qsizetype before = history()->position;
    tilt->hSlider->setValue(25);
    // The carving's angle is not the slider's number: 25 on the slider arrives as 5.
    EXPECT_FLOAT_EQ(c->hTiltAngle, 5.0f);
    EXPECT_GT(history()->position, before);
    tilt->tiltMaskCheckBox->click();
    EXPECT_TRUE(c->tiltMaskFallThrough);

    // Another tool is chosen first, otherwise finding tool 0 after the close would prove nothing.
    form.tools().setTool(3);
    form.editCommands().showTilt();
    tilt->close();
    EXPECT_EQ(form.tools().currentTool(), 0);
}

TEST_F(TiltPathWindow, OffsetPreviewsReplaceEachOtherAndCancelTakesThemAllBack)
{
    MainForm& form = build();
    openDocument(form);
    Carving* source = outline(200, 200, 512, 384);
    // Gives the history a step of the user's own under the tries; Cancel must stop exactly there.
    userEdit(source, 20, "Before");
    const qsizetype start = history()->position;

    auto* d = openDialog<PathOffsetDialog>(form, &CarvingPropertiesController::pathOffset);
    ASSERT_NE(d, nullptr);
    // A QPointer turns null when its object is destroyed, so it can be tested after the dialog has
    // gone.
    QPointer<PathOffsetDialog> alive(d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d->unitsLabel()->text(), "in");
    EXPECT_EQ(d->distanceEdit()->text().toDouble(), 0.5);
    // Opening the dialog already applies the first try: the source stays and the offset is added
    // beside it.
    ASSERT_EQ(carvings().size(), 2);
    Carving* first = preview(source);
    ASSERT_NE(first, nullptr);
    // Which side the first try takes is not fixed here; the signed value is kept so that the flips
    // can be compared with it.
    const int side = widening(source, first);
    EXPECT_EQ(std::abs(side), 2 * 64); // 0.5 in on both sides at 128 units per inch
    EXPECT_EQ(history()->lastCheckPoint(), "Edit Carving");
    const qsizetype previewed = history()->position;

    // The same distance, or a bare Return, adds nothing.
    d->distanceEdit()->setText("0.5");
    // Emitted by hand to stand for leaving the field. Both ways of committing have to notice that
    // the distance is unchanged, or each would add a step.
    emit d->distanceEdit()->editingFinished();
    QTest::keyClick(d->distanceEdit(), Qt::Key_Return);
    EXPECT_EQ(history()->position, previewed);
    EXPECT_EQ(carvings().size(), 2);
    // Nor does text that is no distance; one beyond the range is brought
    // back to its end.
    d->distanceEdit()->setText("oak");
    QTest::keyClick(d->distanceEdit(), Qt::Key_Return);
    // The last good distance stays in force when the text cannot be read.
    EXPECT_FLOAT_EQ(d->distance(), 0.5f);
    EXPECT_EQ(history()->position, previewed);
    d->distanceEdit()->setText("500");
    QTest::keyClick(d->distanceEdit(), Qt::Key_Return);
    // 500 is past the upper end of the range and is brought back to 99; being a new distance, it
    // may replace the preview.
    EXPECT_FLOAT_EQ(d->distance(), 99.0f);
    // Setting the distance from code applies it at once, so the preview has its first width again
    // before the flips.
    d->setDistance(0.5f);
    EXPECT_EQ(widening(source, preview(source)), side);

    // Flip goes to the other side, and back.
    d->flipButton()->click();
    ASSERT_EQ(carvings().size(), 2);
    // The same width with the other sign: the offset has crossed to the other side of the outline.
    // Having two carvings shows that the earlier preview was removed first.
    EXPECT_EQ(widening(source, preview(source)), -side);
    d->flipButton()->click();
    ASSERT_EQ(carvings().size(), 2);
    EXPECT_EQ(widening(source, preview(source)), side);

    // The selected style changes nothing; another replaces the preview.
    const qsizetype beforeFillet = history()->position;
    d->filletList()->setCurrentIndex(0);
    EXPECT_EQ(history()->position, beforeFillet);
    d->filletList()->setCurrentIndex(2);
    EXPECT_EQ(d->fillet(), TykMath::FilletRound);
    EXPECT_EQ(carvings().size(), 2);

    // Return applies a typed distance and keeps the dialog open.
    d->distanceEdit()->setText("0.25");
    QTest::keyClick(d->distanceEdit(), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(carvings().size(), 2);
    // 0.25 in. at 128 units per inch is 32 units on each side. The sides are compared by size
    // only, and one unit is allowed for the rounded dimensions.
    EXPECT_NEAR(std::abs(widening(source, preview(source))), 2 * 32, 1);

    d->cancelButton()->click();
    // The dialog is deleted later, not inside the click, so the pointer check needs this first.
    settle();
    EXPECT_FALSE(alive);
    EXPECT_EQ(carvings(), QList<Carving*>({source}));
    // The position is back where it was before the dialog opened, however many tries were made,
    // and the user's step is the latest again.
    EXPECT_EQ(history()->position, start);
    EXPECT_EQ(history()->lastCheckPoint(), "Before");
    EXPECT_DOUBLE_EQ(source->currentCut->depth, 20);
}

TEST_F(TiltPathWindow, OkKeepsTheLastOffsetAndAMetricBoardStartsAt127)
{
    MainForm& form = build();
    openDocument(form, makeBoard(100, 50, true));
    Carving* source = outline(200, 200, 500, 400);
    auto* d = openDialog<PathOffsetDialog>(form, &CarvingPropertiesController::pathOffset);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isMetric());
    EXPECT_EQ(d->unitsLabel()->text(), "cm");
    // 1.27 cm is the same length as the 0.5 in. an inch board starts with.
    EXPECT_FLOAT_EQ(d->distance(), 1.27f);
    ASSERT_EQ(carvings().size(), 2);
    // The distance counts in centimetres and upm in board units per centimetre, so their product
    // is the offset on one side and twice that the change in width.
    EXPECT_NEAR(std::abs(widening(source, preview(source))), 2 * 1.27 * board->upm, 1);
    // Flipped before OK, so what is kept is a replaced try and not the first one.
    d->flipButton()->click();
    QPointer<PathOffsetDialog> alive(d);
    d->okButton()->click();
    settle();
    EXPECT_FALSE(alive);
    // The preview simply becomes the result: OK leaves the source and one offset.
    EXPECT_EQ(carvings().size(), 2);
    EXPECT_EQ(history()->lastCheckPoint(), "Edit Carving");
}

TEST_F(TiltPathWindow, SimplifyOpensAppliedAndEachStepReplacesThePreview)
{
    MainForm& form = build();
    openDocument(form);
    // A many-sided circle that simplifies to fewer points.
    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    // 72 points 5 degrees apart, all joined by lines, on a circle with a radius of 250 units.
    for (int i = 0; i < 72; ++i) {
        const double a = i * 2 * M_PI / 72;
        c->addVertex(600 + 250 * std::cos(a), 500 + 250 * std::sin(a), Vertex::OutlinePoint, Vertex::LineForm,
                     Vertex::PlainJoin, nullptr);
    }
    c->setAutoClose(true);
    // The command works on the selection, so the carving must be selected before the dialog opens.
    c->setSelected(true, false);
    // Taken after the circle is built, so building it is not part of what Cancel takes back.
    const qsizetype start = history()->position;

    auto* d = openDialog<PathSimplifyDialog>(form, &CarvingPropertiesController::pathSimplify);
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->tolerance(), 0.01);
    EXPECT_DOUBLE_EQ(d->angle(), 40);
    EXPECT_GT(history()->position, start);
    EXPECT_EQ(history()->lastCheckPoint(), "Edit Carving");
    // Unlike an offset, a simplified carving takes the place of its source, so the count stays at
    // one and only the object differs.
    ASSERT_EQ(carvings().size(), 1);
    EXPECT_NE(carvings().first(), c);
    const qsizetype previewed = history()->position;

    for (QDoubleSpinBox* box : {d->toleranceBox(), d->angleBox()}) {
        QTest::keyClick(box, Qt::Key_Up);
        // The old try is taken back before the new one is recorded, so the history ends at the
        // same position however often a box is stepped.
        EXPECT_EQ(history()->position, previewed);
        EXPECT_EQ(carvings().size(), 1);
    }
    // One step up in each box: 0.01 + 0.005 and 40 + 5.
    EXPECT_DOUBLE_EQ(d->tolerance(), 0.015);
    EXPECT_DOUBLE_EQ(d->angle(), 45);

    d->cancelButton()->click();
    settle();
    // Compares pointers: the very carving from before is on the board again, not a copy.
    EXPECT_EQ(carvings(), QList<Carving*>({c}));
    EXPECT_EQ(history()->position, start);
}

TEST_F(TiltPathWindow, SimplifyBoxesFollowTheBoardsUnit)
{
    struct Unit {
        bool metric;
        int decimals;
        double step, maximum, tolerance;
        const char* suffix;
    };
    MainForm& form = build();
    openDocument(form);
    for (const Unit& u : {Unit{false, 4, 0.005, 2.0, 0.01, " in"}, Unit{true, 3, 0.01, 5.0, 0.0254, " cm"}}) {
        SCOPED_TRACE(u.suffix);
        // Only the measure changes; the number of units stays. The dialog below is built
        // afterwards because it takes its unit from the board.
        board->setUpm(board->upm, u.metric ? Board::Metric : Board::Inches);
        PathSimplifyDialog d(&form);
        EXPECT_EQ(d.isMetric(), u.metric);
        EXPECT_EQ(d.toleranceBox()->decimals(), u.decimals);
        EXPECT_DOUBLE_EQ(d.toleranceBox()->singleStep(), u.step);
        EXPECT_DOUBLE_EQ(d.toleranceBox()->maximum(), u.maximum);
        EXPECT_DOUBLE_EQ(d.tolerance(), u.tolerance);
        // The box rounds to its decimals; the first try uses the value itself.
        EXPECT_NEAR(d.toleranceBox()->value(), u.tolerance, 0.0005);
        EXPECT_EQ(d.toleranceBox()->suffix(), QString::fromLatin1(u.suffix));
        EXPECT_EQ(d.angleBox()->decimals(), 0);
        EXPECT_DOUBLE_EQ(d.angleBox()->singleStep(), 5);
        EXPECT_DOUBLE_EQ(d.angleBox()->maximum(), 180);
        // In a QDialog, Return in a box presses a default button, so OK must be neither default
        // nor auto-default or typing a value would close the dialog.
        EXPECT_FALSE(d.okButton()->autoDefault() || d.okButton()->isDefault());
        // Built but not shown: nothing applied.
        EXPECT_FALSE(form.carvingProperties().hasPathTry());
    }
}

TEST_F(TiltPathWindow, BothHelpButtonsOpenThePathTopic)
{
    MainForm& form = build();
    openDocument(form);
    UrlCatcher catcher;
    // Both schemes are caught, so no browser opens whichever one the help address uses.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    PathOffsetDialog offset(&form, "PathOffsetDialog", false);
    offset.findChild<QPushButton*>("HelpPushButton")->click();
    PathSimplifyDialog simplify(&form);
    for (QPushButton* b : simplify.findChildren<QPushButton*>())
        if (b->text() == "Help")
            b->click();
    // The handlers point to a local object, so they are removed before it goes out of scope, and
    // before the assertion below, which may leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], Help::urlFor(21));
    EXPECT_EQ(catcher.urls[1], Help::urlFor(21));
}

// ---- The user's own work is never taken back ----

TEST_F(TiltPathWindow, WithNothingSelectedTheUsersLastStepStays)
{
    MainForm& form = build();
    openDocument(form);
    Carving* c = outline(200, 200, 512, 384);
    userEdit(c, 30);
    // With nothing selected the tries record no step. A Cancel that undid the latest step
    // regardless would then take the user's Depth edit.
    c->setSelected(false, false);
    const qsizetype start = history()->position;
    auto* d = openDialog<PathOffsetDialog>(form, &CarvingPropertiesController::pathOffset);
    ASSERT_NE(d, nullptr);
    // Covers a change as well as the first try: neither has anything to take back.
    d->flipButton()->click();
    d->cancelButton()->click();
    settle();
    EXPECT_EQ(history()->position, start);
    EXPECT_EQ(history()->lastCheckPoint(), "Depth");
    EXPECT_DOUBLE_EQ(c->currentCut->depth, 30);
}

TEST_F(TiltPathWindow, AnEditMadeWhileTheDialogIsOpenSurvivesAndClosesIt)
{
    MainForm& form = build();
    openDocument(form);
    Carving* source = outline(200, 200, 512, 384);
    // Once for the next change, once for Cancel.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "change");
        auto* d = openDialog<PathOffsetDialog>(form, &CarvingPropertiesController::pathOffset);
        ASSERT_NE(d, nullptr);
        QPointer<PathOffsetDialog> alive(d);
        // Counted with the preview in place, because the preview is meant to stay.
        const int count = int(carvings().size());
        // Lands on top of the try in the history, so taking back the try would now have to undo
        // this edit too.
        userEdit(source, cancel ? 44 : 33, "Mine");
        if (cancel)
            d->cancelButton()->click();
        else
            d->flipButton()->click();
        // The dialog hides at once and is deleted later, which settle() then completes.
        EXPECT_FALSE(d->isVisible());
        settle();
        EXPECT_FALSE(alive);
        EXPECT_EQ(history()->lastCheckPoint(), "Mine");
        // The try lies beneath the user's edit and is left on the board: nothing was removed, and
        // the flip added nothing.
        EXPECT_EQ(int(carvings().size()), count);
        EXPECT_DOUBLE_EQ(source->currentCut->depth, cancel ? 44 : 33);
        // Leaves only the source selected for the second pass. That pass starts with the first
        // preview still on the board, so preview(), which expects a single extra carving, is not
        // used here.
        for (Carving* c : carvings())
            c->setSelected(c == source, false);
    }
}

TEST_F(TiltPathWindow, WorkInATabSwitchedToMeanwhileSurvives)
{
    MainForm& form = build();
    openDocument(form);
    Carving* source = outline(200, 200, 512, 384);
    auto* d = openDialog<PathOffsetDialog>(form, &CarvingPropertiesController::pathOffset);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(carvings().size(), 2);

    // A second document, current, with an edit of its own.
    std::unique_ptr<Board> other = makeBoard(128, 96);
    auto* otherHost = new ViewArea;
    auto* otherView = new BoardEditor(otherHost, "other");
    otherHost->setChild(otherView, otherView);
    // The board belongs to the unique_ptr above, so the view is told this before it is given the
    // board.
    otherView->notOwner = true;
    otherView->setBoard(other.get());
    form.documentTabs().registerView(otherHost, otherHost, nullptr);
    form.documentTabs().tabWidget()->addTab(otherHost, QStringLiteral("Other"));
    // From here on the other document is the current one; Cancel must still act on the board its
    // tries were made on.
    form.documentTabs().tabWidget()->setCurrentWidget(otherHost);
    auto* mine = new Carving(other.get(), 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(10, 10), QPointF(300, 10), QPointF(300, 200)})
        mine->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    // A step in the other board's own history, which an undo aimed at the current document would
    // take back.
    other->undoHistory()->checkPoint(QStringLiteral("Other Depth"));
    mine->currentCut->setDepth(12);
    const qsizetype otherAt = other->undoHistory()->position;

    d->cancelButton()->click();
    settle();
    EXPECT_EQ(other->undoHistory()->position, otherAt);
    EXPECT_EQ(other->undoHistory()->lastCheckPoint(), "Other Depth");
    EXPECT_DOUBLE_EQ(mine->currentCut->depth, 12);
    // The preview has gone from the first board although that board's tab was not in front.
    EXPECT_EQ(carvings(), QList<Carving*>({source}));

    // The tab and the registration go first, then the view lets go of the board, and only then is
    // the host deleted. The board itself lives until the end of the test.
    form.documentTabs().tabWidget()->removeTab(form.documentTabs().tabWidget()->indexOf(otherHost));
    form.documentTabs().unregisterView(otherHost);
    otherView->setBoard(nullptr);
    delete otherHost;
}

} // namespace
