// The cut-out dialog on real boards and the stock bit library, with the
// landed bit chooser answered from timers.
#include "DialogRun.h"

#include "bits/Bit.h"
#include "bits/dialogs/BitTreeDialog.h"
#include "shapes/dialogs/CutOutDialog.h"

#include <QFile>
#include <QTest>
#include <QTreeWidget>

namespace {

// Runs the cut-out dialog through its real modal loop and checks what it shows and what it
// records. A test fills the dialog with its setters, and run() arms a timer and then enters
// exec(). The timer calls the test's act inside that loop, and the results are read from changes()
// and the accessors once exec() has returned. The dialog keeps its state between runs, so several
// tests reuse one dialog to check what carries over. An act has to close the dialog or lead to
// another showing that does, because exec() blocks until then.
class CutOutDialogTest : public LibraryFixture {
protected:
    // What the test does once the dialog shows; it must end the run.
    using Act = std::function<void(CutOutDialog*)>;

    // A missing name is recorded as a failure but null is still returned, so the caller's own
    // comparison goes on. EXPECT is needed here because ASSERT works just in functions that return
    // void.
    static Bit* stock(const char* name)
    {
        Bit* bit = manager()->getBit(QString::fromUtf8(name));
        EXPECT_NE(bit, nullptr) << name;
        return bit;
    }

    // The timer has to be armed before exec(), which does not return until the dialog ends. The
    // result is the dialog's own: 1 for Accept, 0 for a rejection, or RemoveCutout.
    static int run(CutOutDialog& dialog, Board* board, Act act, int face = 0)
    {
        onNextModal<CutOutDialog>([act](CutOutDialog* shown) { act(shown); });
        return dialog.exec(board, face);
    }

    // Accepts; a dialog whose Accept is off fails the test instead of waiting.
    static void clickAccept(CutOutDialog* d)
    {
        // A click on a disabled button is ignored, so a dialog still visible after it shows that
        // Accept did not end the run.
        QTest::mouseClick(d->buttonOk, Qt::LeftButton);
        if (d->isVisible()) {
            ADD_FAILURE() << "Accept is off";
            // Rejecting lets exec() return 0, so a caller that expects 1 fails as well instead of
            // hanging.
            d->reject();
        }
    }

    // Texts are gathered in index order, so one comparison covers the wording, the order and the
    // count. An empty item comes out as an empty string.
    static QStringList items(const QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
};

// One dialog is run on an inch board and then on a metric one, so the second pass checks that the
// lists are rebuilt and not just filled once.
TEST_F(CutOutDialogTest, ListsFollowTheBoardsUnit)
{
    struct Row {
        bool metric;
        const char* spacingLabel;
        QStringList spacing;
        QStringList width;
        QStringList height;
    };
    // The metric entries are the inch ones converted and rounded. One tab a foot is 3.28 a meter,
    // shown as 3, and four are 13.1, shown as 13. A width of 1/16 inch is 1.5875 mm, shown as 1.6,
    // and 5/16 inch is 7.94 mm, shown as 7.9.
    const Row rows[] = {
        {false,
         "Tabs per foot",
         {"1 Tab / Foot", "2 Tabs / Foot", "3 Tabs / Foot", "4 Tabs / Foot", "5 Tabs / Foot", "6 Tabs / Foot",
          "7 Tabs / Foot", "8 Tabs / Foot"},
         {"1 / 16 Inch", "1 / 8 Inch", "3 / 16 Inch", "1 / 4 Inch", "5 / 16 Inch", "3 / 8 Inch",
          "7 / 16 Inch", "1 / 2 Inch"},
         {"1 / 16 Inch", "1 / 8 Inch", "3 / 16 Inch", "1 / 4 Inch"}},
        {true,
         "Tabs per meter",
         {"3 Tabs / Meter", "7 Tabs / Meter", "10 Tabs / Meter", "13 Tabs / Meter", "16 Tabs / Meter",
          "20 Tabs / Meter", "23 Tabs / Meter", "26 Tabs / Meter"},
         {"1.6 mm", "3.2 mm", "4.8 mm", "6.4 mm", "7.9 mm", "9.5 mm", "11.1 mm", "12.7 mm"},
         {"1.6 mm", "3.2 mm", "4.8 mm", "6.4 mm"}},
    };
    CutOutDialog dialog(nullptr, nullptr, true);
    // Spacing is given as tabs per foot, counted from one, so 4 selects index 3.
    dialog.setTabSpacing(4);
    // Width and height are given as zero-based list positions, unlike the spacing: 2 is "3 / 16
    // Inch" and the height's 3 is "1 / 4 Inch".
    dialog.setTabWidth(2);
    dialog.setTabHeight(3);
    // The same run switched from an inch board to a metric one keeps the
    // three selected positions.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.metric ? "metric" : "inch");
        auto board = row.metric ? makeBoard(50, 100, true) : makeBoard(128, 96);
        // The run is there for the rebuild it does for the board's unit. The lists can still be
        // read after the dialog has closed.
        run(dialog, board.get(), [](CutOutDialog* d) { d->reject(); });
        EXPECT_EQ(items(dialog.minimumTabsCombo), (QStringList{"None", "1", "2", "3", "4", "5", "6", "7"}));
        EXPECT_EQ(items(dialog.tabSpacingCombo), row.spacing);
        EXPECT_EQ(items(dialog.tabWidthCombo), row.width);
        EXPECT_EQ(items(dialog.tabHeightCombo), row.height);
        EXPECT_EQ(dialog.tabSpacingLabel->text(), QLatin1String(row.spacingLabel));
        EXPECT_EQ(dialog.insetUnitLabel->text(), row.metric ? "cm" : "in");
        // These three indexes are the ones set before the loop, so a rebuild that reset a
        // selection would fail here on the first or the second pass.
        EXPECT_EQ(dialog.tabSpacingCombo->currentIndex(), 3);
        EXPECT_EQ(dialog.tabWidthCombo->currentIndex(), 2);
        EXPECT_EQ(dialog.tabHeightCombo->currentIndex(), 3);
    }

    // "10 Tabs / Meter" is three tabs a foot.
    auto metric = makeBoard(50, 100, true);
    EXPECT_EQ(run(dialog, metric.get(),
                  [](CutOutDialog* d) {
                      // Moves the spacing from index 3 to index 2. The recorded value must be the
                      // position's tabs per foot, 3, and not the 10 in the label.
                      d->tabSpacingCombo->setCurrentIndex(2);
                      clickAccept(d);
                  }),
              1);
    EXPECT_TRUE(dialog.changes().tabSpacingChanged);
    EXPECT_EQ(dialog.changes().tabSpacing, 3);
}

// A value of -1 stands for carvings that do not agree. It adds an empty item in front of the list
// and must not be reported unless the user picks something else.
TEST_F(CutOutDialogTest, MixedTabValuesShowAnEmptyItemAndAreReportedOnlyWhenChosen)
{
    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    dialog.setMinTabs(-1);
    EXPECT_EQ(dialog.minimumTabsCombo->itemText(0), QString());
    EXPECT_EQ(dialog.minimumTabsCombo->currentIndex(), 0);
    // Eight regular entries, "None" to "7", plus the empty one.
    EXPECT_EQ(dialog.minimumTabsCombo->count(), 9);

    // Keeping the empty item reports nothing.
    dialog.setTabSpacing(2);
    dialog.setTabWidth(1);
    dialog.setTabHeight(1);
    // The flags below describe an accepted run, so the test stops here if Accept did not go
    // through.
    ASSERT_EQ(run(dialog, board.get(), clickAccept), 1);
    EXPECT_FALSE(dialog.changes().minTabsChanged);
    // A spacing that was filled with 2 and left alone is not reported either.
    EXPECT_FALSE(dialog.changes().tabSpacingChanged);

    // Choosing "3" reports 3.
    dialog.setMinTabs(-1);
    ASSERT_EQ(run(dialog, board.get(),
                  [](CutOutDialog* d) {
                      // The entry is looked up by its text because the empty item shifts the
                      // others by one: "3" sits at index 4 here, not 3.
                      d->minimumTabsCombo->setCurrentIndex(d->minimumTabsCombo->findText("3"));
                      clickAccept(d);
                  }),
              1);
    EXPECT_TRUE(dialog.changes().minTabsChanged);
    EXPECT_EQ(dialog.changes().minTabs, 3);
    EXPECT_EQ(dialog.minTabs(), 3);
    EXPECT_EQ(dialog.minimumTabsCombo->count(), 9) << "the empty item stays until the next fill";
    // Filling with a shared value rebuilds the list without the empty item, which brings the count
    // from 9 back to 8.
    dialog.setMinTabs(3);
    EXPECT_EQ(dialog.minimumTabsCombo->count(), 8);
    EXPECT_EQ(dialog.minimumTabsCombo->currentText(), "3");

    // Spacings outside one to eight tabs a foot are not shared ones.
    for (int spacing : {0, 9, -1}) {
        dialog.setTabSpacing(spacing);
        EXPECT_EQ(dialog.tabSpacingCombo->currentText(), QString()) << spacing;
        // Each of the three inputs reads back as -1, so 0 and 9 are not handed on as if they were
        // real spacings.
        EXPECT_EQ(dialog.tabSpacing(), -1) << spacing;
        EXPECT_EQ(dialog.tabSpacingCombo->count(), 9) << spacing;
    }
    // A mixed width or height keeps its empty item through a run's rebuild.
    dialog.setTabWidth(-1);
    // The spacing is still mixed from the loop's last pass, so the accepted run below covers three
    // mixed lists at once.
    dialog.setTabHeight(-1);
    ASSERT_EQ(run(dialog, board.get(), clickAccept), 1);
    EXPECT_EQ(dialog.tabWidthCombo->itemText(0), QString());
    EXPECT_EQ(dialog.tabHeightCombo->itemText(0), QString());
    EXPECT_FALSE(dialog.changes().tabSpacingChanged);
    EXPECT_FALSE(dialog.changes().tabWidthChanged);
    EXPECT_FALSE(dialog.changes().tabHeightChanged);
}

// No setter is called before the run, so there is no earlier value to compare with. Accepting then
// reports what each list shows as a change, and the bit is the stock one the dialog starts with.
TEST_F(CutOutDialogTest, ANeverFilledDialogReportsEveryList)
{
    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    ASSERT_EQ(run(dialog, board.get(), clickAccept), 1);
    const CutOutDialogIF::Changes c = dialog.changes();
    EXPECT_TRUE(c.minTabsChanged);
    EXPECT_TRUE(c.tabSpacingChanged);
    EXPECT_TRUE(c.tabWidthChanged);
    EXPECT_TRUE(c.tabHeightChanged);
    EXPECT_EQ(c.bit, stock("1/8\" Cutting"));
}

// Choosing a bit caps the pass depth at what the bit allows but never raises a smaller valid
// entry. Entries are in the board's unit.
TEST_F(CutOutDialogTest, ABitWithAShallowerPassLowersThePassDepth)
{
    struct Row {
        bool metric;
        const char* bit;
        double entry;
        double expected;
    };
    // In the first row 0.25 in is cut to the bit's 0.125. The second is the same case in
    // centimetres: 0.635 is 0.25 in, and 0.3175 is 0.125 in. In the third the entry is within the
    // bit's limit and stays.
    const Row rows[] = {
        {false, "1/8\" Cutting", 0.25, 0.125},
        {true, "1/8\" Cutting", 0.635, 0.3175}, // shown to three digits
        {false, "1/4\" Cutting", 0.125, 0.125},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bit);
        CutOutDialog dialog(nullptr, nullptr, true);
        auto board = row.metric ? makeBoard(50, 100, true) : makeBoard(128, 96);
        // A run tells the dialog the board's unit.
        run(dialog, board.get(), [](CutOutDialog* d) { d->reject(); });
        // This has to follow the run above. The entry is read in the dialog's current unit, so on
        // a metric board 0.635 must already mean centimetres.
        dialog.setMaxPassDepth(row.entry, false);
        dialog.setCurrentBit(stock(row.bit));
        // The tolerance leaves room for the three-digit field: 0.3175 may be read back as 0.318 or
        // 0.317, which is off by 0.0005.
        EXPECT_NEAR(dialog.maxPassDepth(), row.expected, 0.0006);
        // Setting the bit from code changes currentBit at once, while a bit picked in the chooser
        // during a run waits in pendingBit.
        EXPECT_EQ(dialog.currentBit, stock(row.bit));
        EXPECT_EQ(dialog.bitSelectButton->text(), QString::fromUtf8(row.bit));
        EXPECT_TRUE(dialog.maxPassDepthChanged());
    }
}

// The entry is set before the dialog has seen a board, and it is corrected when the run starts. It
// goes up to the bit's full pass depth and not just to the smallest value allowed.
TEST_F(CutOutDialogTest, ATooShallowPassRisesToTheBitsPassDepth)
{
    for (const bool metric : {false, true}) {
        SCOPED_TRACE(metric ? "metric" : "inch");
        auto board = metric ? makeBoard(50, 100, true) : makeBoard(128, 96);
        CutOutDialog dialog(nullptr, nullptr, true);
        dialog.setMaxPassDepth(0.001, false);
        double shown = 0;
        run(dialog, board.get(), [&shown](CutOutDialog* d) {
            // Read while the dialog is showing, to get the corrected value the user would see.
            shown = d->maxPassDepth();
            d->reject();
        });
        // 0.125 in is 0.3175 cm, so both units expect the same depth.
        EXPECT_NEAR(shown, metric ? 0.3175 : 0.125, 0.0006)
            << "the bit's pass depth, not the 0.002 in minimum";
    }
}

TEST_F(CutOutDialogTest, WithoutTheStockCuttingBitAcceptStaysOff)
{
    // A stock library that has no "1/8" Cutting" under any of its names.
    QFile in(QStringLiteral(HB_STOCK_BITS));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    // The library is edited as raw XML, where the inch mark is written as an entity, so the search
    // text has to use the entity too.
    text.replace("1/8&quot; Cutting", "1/8&quot; Router");
    text.replace("1/8&quot; straight", "1/8&quot; plain");
    text.replace("1/8&quot; endmill", "1/8&quot; plain mill");
    // The changed copy replaces the library in the fixture's working folder, and the stock file
    // itself is just read.
    QFile out(work.filePath("hbbits.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    // Closing flushes the text to disk before the manager reads the library again.
    out.close();
    manager()->revert();
    // Without this the rest could pass or fail for the wrong reason: the lookup must really find
    // no cutting bit.
    ASSERT_EQ(manager()->getBit(QStringLiteral("1/8\" Cutting")), nullptr);

    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    EXPECT_EQ(dialog.currentBit, nullptr);
    // The button names the cutting bit even though none was found, so its text alone does not show
    // that a bit is set.
    EXPECT_EQ(dialog.bitSelectButton->text(), "1/8\" Cutting");
    // 0.2 is deeper than the 0.125 the cutting bit would allow, so a value that stays the same
    // shows that no bit limit was applied.
    dialog.setMaxPassDepth(0.2, false);
    // Both start at the opposite of what is expected, so an act that did not run cannot pass the
    // checks.
    bool tooThick = false, acceptOn = true;
    QString pass;
    EXPECT_EQ(run(dialog, board.get(),
                  [&](CutOutDialog* d) {
                      // A child widget is visible just while its dialog is showing, so this is
                      // read inside the run.
                      tooThick = d->boardTooThickLabel->isVisible();
                      acceptOn = d->buttonOk->isEnabled();
                      pass = d->maxPassDepthLineEdit->text();
                      QTest::mouseClick(d->buttonOk, Qt::LeftButton); // does nothing
                      d->reject();
                  }),
              0);
    EXPECT_TRUE(tooThick);
    EXPECT_FALSE(acceptOn);
    EXPECT_EQ(pass, "0.2") << "without a bit the entry stays as it is";
    manager()->revert();
}

// Checks the limit from both sides, then checks that a bit picked in the chooser is measured
// against the board again.
TEST_F(CutOutDialogTest, TheBoardMustBeNoThickerThanTheBitReaches)
{
    struct Row {
        int thickness;
        bool accepted;
    };
    // With 128 units to the inch, 192 is exactly 1.5 in and is accepted, while 193 is the next
    // possible thickness, about 1.508 in, and is refused.
    for (const Row& row : {Row{192, true}, Row{193, false}}) {
        SCOPED_TRACE(row.thickness);
        auto board = makeBoard(128, row.thickness);
        CutOutDialog dialog(nullptr, nullptr, true);
        bool shown = false, acceptOn = false;
        run(dialog, board.get(), [&](CutOutDialog* d) {
            shown = d->boardTooThickLabel->isVisible();
            acceptOn = d->buttonOk->isEnabled();
            d->reject();
        });
        // The warning and Accept are opposites: the label shows exactly when the button is off.
        EXPECT_EQ(shown, !row.accepted);
        EXPECT_EQ(acceptOn, row.accepted);
        EXPECT_EQ(dialog.boardTooThickLabel->text(), "Board Too Thick");
        EXPECT_TRUE(dialog.boardTooThickLabel->styleSheet().contains("#ff0000"));
    }

    // Another bit from the chooser is checked again: half an inch does not
    // reach through a board an inch and a half thick.
    auto board = makeBoard(128, 192);
    CutOutDialog dialog(nullptr, nullptr, true);
    bool firstOn = false, secondOn = true, secondShown = false;
    int runs = 0;
    // Held in a named std::function so that the lambda can arm itself again for the second
    // showing. Capturing by reference is fine because exec() returns before these locals go away.
    std::function<void(CutOutDialog*)> act = [&](CutOutDialog* d) {
        ++runs;
        if (runs == 1) {
            firstOn = d->buttonOk->isEnabled();
            // The answer for the chooser has to be waiting before the chooser opens, since its
            // modal loop would otherwise have nothing to close it.
            answerBitTree("1/16\" Cutting", d);
            d->bitSelected();
            // Waits for the dialog to show again. While the chooser is the active modal widget the
            // cast to CutOutDialog fails and the timer tries again.
            onNextModal<CutOutDialog>(act);
            return;
        }
        secondOn = d->buttonOk->isEnabled();
        secondShown = d->boardTooThickLabel->isVisible();
        d->reject();
    };
    onNextModal<CutOutDialog>(act);
    // One exec() spans both showings and the chooser between them, and returns 0 from the final
    // rejection.
    EXPECT_EQ(dialog.exec(board.get(), 0), 0);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(firstOn);
    EXPECT_FALSE(secondOn);
    EXPECT_TRUE(secondShown);
    EXPECT_EQ(dialog.pendingBit(), stock("1/16\" Cutting"));
    EXPECT_EQ(dialog.currentBit, stock("1/8\" Cutting")) << "a rejected run keeps the accepted bit";
    // The button follows the pending bit, although currentBit has not changed.
    EXPECT_EQ(dialog.bitSelectButton->text(), "1/16\" Cutting");
}

// The mixed flag wins over the number passed with it, and the empty field also turns off the
// chooser's own inset entry.
TEST_F(CutOutDialogTest, AMixedInsetIsNeitherReportedNorHandedToTheChooser)
{
    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    dialog.setInset(0.0625, false);
    // The first fill was a shared value; this one must clear both the text and the change it would
    // have reported.
    dialog.setInset(0.03, true);
    EXPECT_EQ(dialog.insetLineEdit->text(), QString());
    bool chooserInsetOn = true;
    int runs = 0;
    std::function<void(CutOutDialog*)> act = [&](CutOutDialog* d) {
        if (++runs == 1) {
            onNextModal<BitTreeDialog>(
                [&chooserInsetOn](BitTreeDialog* chooser) {
                    chooserInsetOn = chooser->InsetLineEdit->isEnabled();
                    // Cancelling keeps the bit, and the dialog then shows a second time, where the
                    // act accepts it.
                    chooser->on_CancelPushButton_clicked();
                },
                d);
            d->bitSelected();
            onNextModal<CutOutDialog>(act);
            return;
        }
        clickAccept(d);
    };
    onNextModal<CutOutDialog>(act);
    ASSERT_EQ(dialog.exec(board.get(), 0), 1);
    EXPECT_FALSE(chooserInsetOn);
    EXPECT_FALSE(dialog.insetChanged());
    EXPECT_FALSE(dialog.changes().insetChanged);
}

// A shared value written by the caller counts as a change by itself, so accepting without touching
// the fields still reports both numbers.
TEST_F(CutOutDialogTest, AFillThatWroteAnInsetIsReportedOnAnUntouchedAccept)
{
    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    dialog.setInset(0.0625, false);
    dialog.setMaxPassDepth(0.1, false);
    ASSERT_EQ(run(dialog, board.get(), clickAccept), 1);
    const CutOutDialogIF::Changes c = dialog.changes();
    EXPECT_TRUE(c.insetChanged);
    EXPECT_DOUBLE_EQ(c.inset, 0.0625);
    EXPECT_TRUE(c.maxPassDepthChanged);
    EXPECT_DOUBLE_EQ(c.maxPassDepth, 0.1);
}

TEST_F(CutOutDialogTest, AMixedPassDepthStaysEmptyAndUnreported)
{
    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    // A uniform fill raised the flag before; the mixed one must not report it.
    dialog.setMaxPassDepth(0.1, false);
    dialog.setMaxPassDepth(0, true);
    EXPECT_EQ(dialog.maxPassDepthLineEdit->text(), QString());
    // Starts as something other than empty, so the check below shows that the act really read the
    // field.
    QString shown = QStringLiteral("?");
    ASSERT_EQ(run(dialog, board.get(),
                  [&shown](CutOutDialog* d) {
                      shown = d->maxPassDepthLineEdit->text();
                      clickAccept(d);
                  }),
              1);
    EXPECT_EQ(shown, QString()) << "the start of a run leaves a mixed entry empty";
    EXPECT_FALSE(dialog.changes().maxPassDepthChanged);

    // Typing a value reports it.
    ASSERT_EQ(run(dialog, board.get(),
                  [](CutOutDialog* d) {
                      // The dialog is still mixed from the run before, so the flag can come just
                      // from this text. 0.05 is within the bit's 0.125 limit.
                      d->maxPassDepthLineEdit->setText(QStringLiteral("0.05"));
                      clickAccept(d);
                  }),
              1);
    EXPECT_TRUE(dialog.changes().maxPassDepthChanged);
    EXPECT_DOUBLE_EQ(dialog.changes().maxPassDepth, 0.05);
}

// One bad field is enough to turn Accept off, but each field's own change flag depends on its own
// text alone.
TEST_F(CutOutDialogTest, TypedValuesOutOfRangeAreNotAcceptable)
{
    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    dialog.setInset(0.01, false);
    dialog.setMaxPassDepth(0.1, false);
    struct Row {
        const char* inset;
        const char* pass;
        bool acceptable;
    };
    const Row rows[] = {
        {"0.05", "0.1", true}, {"0.2", "0.1", false},    // inset beyond the bit's diameter
        {"0.05", "2", false},  {"0.05", "0.001", false}, // pass beyond the bit's depth, or too shallow
        {"abc", "0.1", false}, {"0.05", "-", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.inset) + " " + row.pass);
        bool acceptOn = false;
        run(dialog, board.get(), [&](CutOutDialog* d) {
            d->insetLineEdit->setText(QString::fromLatin1(row.inset));
            d->maxPassDepthLineEdit->setText(QString::fromLatin1(row.pass));
            // Read straight after the texts are set, so the button has to follow each edit without
            // waiting for the field to lose focus.
            acceptOn = d->buttonOk->isEnabled();
            d->reject();
        });
        EXPECT_EQ(acceptOn, row.acceptable);
        // The fill before each row had raised both flags, so a false here means the bad text
        // lowered it. With "0.2" and "0.1" the inset flag is down and the pass flag stays up.
        EXPECT_EQ(dialog.insetChanged(), QLatin1String(row.inset) == "0.05");
        EXPECT_EQ(dialog.maxPassDepthChanged(), QLatin1String(row.pass) == "0.1");
        // The dialog is shared by the rows, so both fields go back to valid values before the next
        // one.
        dialog.setInset(0.01, false);
        dialog.setMaxPassDepth(0.1, false);
    }
}

TEST_F(CutOutDialogTest, ResultsReachingTheCaller)
{
    auto board = makeBoard(128, 96);
    CutOutDialog dialog(nullptr, nullptr, true);
    // Face 7 is face 0.
    run(
        dialog, board.get(), [](CutOutDialog* d) { d->reject(); }, 7);
    EXPECT_EQ(dialog.face(), 0);

    // Remove Cutout records nothing.
    dialog.setMinTabs(2);
    EXPECT_EQ(run(dialog, board.get(),
                  [](CutOutDialog* d) {
                      // Changes the minimum from 2 to 5 first, so the test can tell that removing
                      // the cut-out drops a pending edit.
                      d->minimumTabsCombo->setCurrentIndex(5);
                      QTest::mouseClick(d->removeCutoutButton, Qt::LeftButton);
                  }),
              CutOutDialogIF::RemoveCutout);
    // No spacing was ever filled in, and the removal must not record the one the list happened to
    // show.
    EXPECT_EQ(dialog.tabSpacing(), CutOutDialog::NeverSet);
    EXPECT_FALSE(dialog.changes().minTabsChanged);

    // A chooser closed either way shows the dialog again; only the dialog's
    // own result comes back.
    for (const char* answer : {static_cast<const char*>(nullptr), "1/4\" Cutting"}) {
        SCOPED_TRACE(answer ? answer : "cancelled");
        int runs = 0;
        std::function<void(CutOutDialog*)> act = [&](CutOutDialog* d) {
            if (++runs == 1) {
                // Armed before the click, because the chooser needs its answer waiting when it
                // opens.
                answerBitTree(answer, d);
                QTest::mouseClick(d->bitSelectButton, Qt::LeftButton);
                onNextModal<CutOutDialog>(act);
                return;
            }
            d->reject();
        };
        onNextModal<CutOutDialog>(act);
        // The result is 0 for both answers, so a chooser closed with OK is not mistaken for the
        // dialog's own Accept.
        EXPECT_EQ(dialog.exec(board.get(), 0), 0);
        EXPECT_EQ(runs, 2);
    }
    // The bit from the second pass stays pending even though that run was rejected.
    EXPECT_EQ(dialog.pendingBit(), stock("1/4\" Cutting"));
}

// The dialog is not shown and has no board; the clicks go straight to its buttons.
TEST_F(CutOutDialogTest, FlipAndHideSpeakToTheWindow)
{
    CutOutDialog dialog(nullptr, nullptr, true);
    int flips = 0;
    QList<bool> hides;
    // Connecting by text looks the names up at run time. The single flip counted below also shows
    // that the slot does not send the signal again.
    QObject::connect(&dialog, SIGNAL(flipClicked()), &dialog,
                     SLOT(flipCutout())); // the names the window uses
    QObject::connect(&dialog, &CutOutDialog::flipClicked, [&flips] { ++flips; });
    QObject::connect(&dialog, &CutOutDialog::hideToggled, [&hides](bool on) { hides << on; });
    QTest::mouseClick(dialog.flipButton, Qt::LeftButton);
    QTest::mouseClick(dialog.hideButton, Qt::LeftButton);
    EXPECT_EQ(flips, 1);
    // The list holds the states in the order they were sent, so one true means a single change to
    // hidden.
    EXPECT_EQ(hides, QList<bool>{true});
    // Loading the state asks nothing of the window.
    dialog.setHideCutOutChecked(false);
    // The button does change here while the list stays as it was, so the state was loaded without
    // sending hideToggled.
    EXPECT_FALSE(dialog.hideButton->isChecked());
    EXPECT_EQ(hides, QList<bool>{true});
    EXPECT_EQ(dialog.windowTitle(), "Cut-Out Control");
}

} // namespace
