// The account dialog's download queue, row names and current-version test.
// The download manager's completions are delivered by hand: the event loop
// is not run, so no reply of a real request reaches the dialog.
#include "account/dialogs/ManageDialog.h"

#include "RowState.h"

#include "core/TykSettings.h"
#include "mainwindow/ScriptedPrompts.h"
#include "web/dialogs/DownloadManager.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture around one unshown dialog per test. Tests fill its tables by hand, send the clicks as
// signals and call complete() or progress() in place of the download manager, so each step takes
// effect before the next line runs.
class DownloadQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are in place before the dialog is built, so whatever it or the download
        // manager reads from them already names the loopback address.
        TykSettings settings;
        // Nothing answers here: a started download only waits.
        settings.setValue(QLatin1String(DownloadManager::PatternUrlKey),
                          QStringLiteral("http://127.0.0.1:9"));
        settings.setValue(QLatin1String(DownloadManager::UpdateUrlKey), QStringLiteral("http://127.0.0.1:9"));
        settings.sync();
        dialog = std::make_unique<ManageDialog>();
    }
    void TearDown() override
    {
        // The dialog goes before the settings are cleared, so nothing it might write while closing
        // down is left for the next test.
        dialog.reset();
        TykSettings().clear();
    }
    // Rows of a content table: title, identifier, state.
    void rows(QTableWidget* table, const QList<std::pair<QString, QString>>& entries)
    {
        // The rows must exist first: QTableWidget ignores setItem() for a row beyond its count.
        // The table takes ownership of the items and cell widgets set below.
        table->setRowCount(int(entries.size()));
        for (int r = 0; r < entries.size(); ++r) {
            // Every row starts with the Install button, the state from which a click queues a
            // download.
            table->setCellWidget(r, 0, ManageDialog::_setInstallButton(ManageDialog::BtnInstall));
            table->setItem(r, 1, new QTableWidgetItem(entries[r].first));
            // The text before the colon names the download: "12:ab" is known to the queue as "12".
            table->setItem(r, 2, new QTableWidgetItem(entries[r].second));
        }
    }
    static QString state(QTableWidget* table, int row) { return rowState(table, row); }
    // Emits the table's own signal instead of a mouse event, so the dialog need not be shown or
    // laid out. Column 0 holds the state widget.
    void click(QTableWidget* table, int row) { emit table->cellClicked(row, 0); }
    void header(QTableWidget* table, int section) { emit table->horizontalHeader()->sectionClicked(section); }

    // Made with the fixture, before SetUp() builds the dialog, so it is in place before a prompt
    // can be asked.
    ScriptedPrompts prompts;
    std::unique_ptr<ManageDialog> dialog;
};

TEST_F(DownloadQueueTest, DownloadNamesComeFromTheRowText)
{
    QTableWidget* patterns = dialog->patternsList;
    // Just the positive number survives: "123:ab12" gives "123". Zero, a negative number, letters
    // and 99999999999, which does not fit in 32 bits, give an empty name.
    rows(patterns,
         {{"A", "0:ab12"}, {"B", "x:ab12"}, {"C", "123:ab12"}, {"D", "-4:ab"}, {"E", "99999999999:ab"}});
    const char* expected[] = {"", "", "123", "", ""};
    for (int r = 0; r < 5; ++r) {
        // A fresh string for each row, since the name comes back through the argument and an
        // earlier "123" could otherwise show up in a later row.
        QString name;
        EXPECT_EQ(dialog->_buildDownloadID(patterns->item(r, 2), name), DownloadManager::Pattern);
        EXPECT_EQ(name, expected[r]) << r;
    }
    QTableWidget* updates = dialog->updatesTable;
    updates->setRowCount(3);
    // Column 1 gives kind and version, column 2 is joined on after a comma: "Plankwise
    // 6.000.00055" and "beta" make "6.000.00055,beta". The short "6.0.55" yields no name, while a
    // Readme needs two parts and keeps its comma even when column 2 is empty.
    const char* texts[][2] = {
        {"Plankwise 6.000.00055", "beta"}, {"Plankwise 6.0.55", ""}, {"Readme 6.001", ""}};
    for (int r = 0; r < 3; ++r) {
        updates->setItem(r, 1, new QTableWidgetItem(texts[r][0]));
        updates->setItem(r, 2, new QTableWidgetItem(texts[r][1]));
    }
    QString name;
    EXPECT_EQ(dialog->_buildDownloadID(updates->item(0, 1), name), DownloadManager::Plankwise);
    EXPECT_EQ(name, "6.000.00055,beta");
    // Emptied because the name of the row before would otherwise still be there if the call leaves
    // its argument alone.
    name.clear();
    dialog->_buildDownloadID(updates->item(1, 1), name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(dialog->_buildDownloadID(updates->item(2, 1), name), DownloadManager::Readme);
    EXPECT_EQ(name, "6.001,");
    // The kind comes from which table is passed: this test has put no rows into either list.
    EXPECT_EQ(dialog->_toDlType(dialog->projectsList, 0), DownloadManager::Project);
    EXPECT_EQ(dialog->_toDlType(dialog->collectionsList, 0), DownloadManager::Library);
}

TEST_F(DownloadQueueTest, OneDownloadRunsAndTheNextStartsOnItsCompletion)
{
    QTableWidget* t = dialog->patternsList;
    rows(t, {{"Rose", "12:ab"}, {"Oak", "34:cd"}, {"Elm", "56:ef"}});
    click(t, 0);
    click(t, 1);
    // The running download stays in the queue until it completes, so one running and one waiting
    // entry count as two.
    EXPECT_EQ(dialog->queue().size(), 2);
    EXPECT_EQ(dialog->runningDownload(), "12");
    // A waiting row already shows a progress bar, which is what makes a second click on it mean
    // cancel.
    EXPECT_EQ(state(t, 1), "bar");

    // Progress belongs to the running row only.
    dialog->progress(30, 60);
    EXPECT_EQ(t->cellWidget(0, 0)->findChild<QProgressBar*>()->maximum(), 60);
    EXPECT_EQ(t->cellWidget(1, 0)->findChild<QProgressBar*>()->value(), 0);

    // A download that failed (no file) opens nothing and offers Install again.
    dialog->complete(DownloadManager::Pattern, "12", QString());
    EXPECT_EQ(state(t, 0), "Install");
    EXPECT_TRUE(dialog->statusLabel->text().contains("Rose"));
    EXPECT_EQ(dialog->runningDownload(), "34");

    // A waiting row's bar drops it; the running one goes on.
    click(t, 2);
    // The click before put Elm in the queue behind "34"; this one lands on its bar and takes it
    // out again.
    click(t, 2);
    EXPECT_EQ(state(t, 2), "Install");
    EXPECT_EQ(dialog->queue().size(), 1);
    EXPECT_EQ(dialog->runningDownload(), "34");

    // The running row's bar aborts it and starts the next.
    click(t, 2);
    // Elm was queued again just above so that there is a successor: the queue is "34", "56", and
    // dropping "34" must start "56" without waiting for a completion.
    click(t, 1);
    EXPECT_EQ(state(t, 1), "Install");
    EXPECT_EQ(dialog->runningDownload(), "56");
    // The aborted download's late completion reaches no row.
    dialog->complete(DownloadManager::Pattern, "34", "late.ptn");
    EXPECT_EQ(state(t, 1), "Install");
    EXPECT_EQ(dialog->runningDownload(), "56");
}

TEST_F(DownloadQueueTest, CompletionMatchesTheFirstRowOfItsIdAndKind)
{
    QTableWidget* t = dialog->patternsList;
    rows(t, {{"First", "123:ab"}, {"Second", "123:cd"}, {"Other", "7:ef"}});
    // Queued as "7", "123" of First, "123" of Second. The shared identifier makes it matter which
    // of the two rows a completion picks.
    for (int r : {2, 0, 1})
        click(t, r);
    dialog->complete(DownloadManager::Project, "7", QString()); // another kind: no row
    // The number "7" alone is not enough: kind and identifier must both match, or the queue stays
    // as it was.
    EXPECT_EQ(dialog->queue().size(), 3);
    dialog->complete(DownloadManager::Pattern, "7", QString());
    // Two entries wait for "123", and one completion may settle just one of them. First was queued
    // earlier, so Second keeps its bar and its place.
    dialog->complete(DownloadManager::Pattern, "123", QString());
    EXPECT_EQ(state(t, 0), "Install");
    EXPECT_EQ(state(t, 1), "bar");
    ASSERT_EQ(dialog->queue().size(), 1);
    EXPECT_EQ(dialog->queue().first()->text(), "123:cd");
}

TEST_F(DownloadQueueTest, NamelessRowsNeverReachTheDownloadManager)
{
    QTableWidget* t = dialog->patternsList;
    rows(t, {{"Zero", "0:ab"}, {"Good", "5:cd"}});
    click(t, 0);
    // "0:ab" gives an empty name, so the click must leave the button as it was. An entry without a
    // name could never be matched by a completion and would block those behind it.
    EXPECT_EQ(state(t, 0), "Install");
    EXPECT_TRUE(dialog->queue().isEmpty());
    EXPECT_EQ(dialog->runningDownload(), "");
    click(t, 1);
    EXPECT_EQ(dialog->runningDownload(), "5");
}

TEST_F(DownloadQueueTest, RebuildDuringADownloadDoesNotStallTheQueue)
{
    rows(dialog->patternsList, {{"Rose", "12:ab"}});
    rows(dialog->projectsList, {{"Shelf", "40:cd"}, {"Bench", "41:ef"}});
    click(dialog->patternsList, 0);
    click(dialog->projectsList, 0);
    click(dialog->projectsList, 1);
    // Purging removes Rose from the queue but does not end its transfer, so the running name and
    // the queue disagree until the completion comes in.
    dialog->_purgeDownloadsForTable(dialog->patternsList); // the running row's table is rebuilt
    ASSERT_EQ(dialog->queue().size(), 2);
    EXPECT_EQ(dialog->queue()[0]->text(), "40:cd");
    // Nothing new starts while the dropped download still runs ...
    EXPECT_EQ(dialog->runningDownload(), "12");
    // ... and its completion starts the next waiting entry.
    dialog->complete(DownloadManager::Pattern, "12", "Rose.ptn");
    EXPECT_EQ(dialog->runningDownload(), "40");
}

TEST_F(DownloadQueueTest, InstallAllQueuesExactlyTheInstallRows)
{
    QTableWidget* t = dialog->collectionsList;
    rows(t, {{"A", "1:a"}, {"B", "2:b"}, {"C", "3:c"}, {"D", "4:d"}});
    // Setting a new cell widget replaces the Install button from rows(). Rows 1 and 2 now have
    // other states, which leaves A and D to be queued.
    t->setCellWidget(1, 0, ManageDialog::_setInstallButton(ManageDialog::BtnInstalled));
    t->setCellWidget(2, 0, ManageDialog::_setInstallButton(ManageDialog::BtnOpen));
    // A click on the header of the state column stands for Install All. The entries must come out
    // in row order.
    header(t, 0);
    ASSERT_EQ(dialog->queue().size(), 2);
    EXPECT_EQ(dialog->queue()[0]->text(), "1:a");
    EXPECT_EQ(dialog->queue()[1]->text(), "4:d");
    EXPECT_EQ(state(t, 1), "Installed");
    EXPECT_EQ(state(t, 2), "Open");
}

TEST_F(DownloadQueueTest, SearchHidesRowsWithoutTheTextInAnyCase)
{
    QTableWidget* t = dialog->patternsList;
    rows(t, {{"Oak leaf", "1:a"}, {"OAK door", "2:b"}, {"Elm", "3:oak"}, {"Pine", "4:c"}});
    // The answer has to be scripted before the header click, because the prompt is asked and
    // answered inside that click.
    prompts.answer(QStringLiteral("oak"));
    header(t, 1);
    EXPECT_EQ(prompts.asked.last().title, "Search");
    EXPECT_EQ(prompts.asked.last().text, "Enter Search Pattern");
    EXPECT_FALSE(t->isRowHidden(0));
    EXPECT_FALSE(t->isRowHidden(1));
    EXPECT_FALSE(t->isRowHidden(2)); // the hidden identifier counts
    EXPECT_TRUE(t->isRowHidden(3));
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Clear Search");
    // The section now reads "Clear Search", so this click shows the rows again instead of asking
    // for a text.
    header(t, 1);
    for (int r = 0; r < 4; ++r)
        EXPECT_FALSE(t->isRowHidden(r));
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Search");
    // The one scripted answer is used up, so this prompt ends as cancelled and the header must not
    // switch to "Clear Search".
    header(t, 1); // cancelled: nothing changes
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Search");
}

TEST_F(DownloadQueueTest, CurrentVersionOfEachKind)
{
    // For firmware the first two parts decide: "Firmware_5_012_00999" is current although the
    // third part here is "00100". Plankwise names need all three parts, with underscores or dots
    // between them, so "Plankwise_6_000" is not current.
    dialog->defaultFirmwareNewer = {"5", "012", "00100"};
    dialog->defaultFirmwareOlder = {"3", "105"};
    const std::pair<const char*, bool> cases[] = {
        {"Firmware_5_012_00100.tvf", true},   {"Firmware_5_012_00999", true},
        {"Firmware_5_012_00999.tbf", false},  {"Firmware_3_105.mwm", true},
        {"Firmware_3_106.mwm", false},        {"Plankwise_6_000_00055", true},
        {"Plankwise.6.000.00055.dmg", true},  {"Plankwise_6_000", false},
        {"Plankwise_6_001_00055.dmg", false}, {"notes.txt", false},
    };
    for (const auto& [name, current] : cases)
        EXPECT_EQ(dialog->_isDefault(name), current) << name;
    // With no older version known the name that matched above must give false, and the empty list
    // must not be indexed.
    dialog->defaultFirmwareOlder.clear();
    EXPECT_FALSE(dialog->_isDefault("Firmware_3_105.mwm"));
}

TEST_F(DownloadQueueTest, StateWidgetsCarryTheirTexts)
{
    const std::pair<int, const char*> cases[] = {{ManageDialog::BtnDownload, "Download"},
                                                 {ManageDialog::BtnInstall, "Install"},
                                                 {ManageDialog::BtnInstalled, "Installed"},
                                                 {ManageDialog::BtnOpen, "Open"}};
    for (const auto& [value, text] : cases) {
        // The widget goes into no table here, so the test owns it and has to delete it.
        std::unique_ptr<QWidget> cell(ManageDialog::_setInstallButton(value));
        ASSERT_NE(cell->findChild<QLabel*>(), nullptr) << text;
        EXPECT_EQ(cell->findChild<QLabel*>()->text(), text);
    }
    std::unique_ptr<QWidget> bar(ManageDialog::_setInstallButton(ManageDialog::BtnDownloading));
    ASSERT_NE(bar->findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(bar->findChild<QProgressBar*>()->format(), "Downloading %p%");
    // A value outside the known states still gives a widget with a layout, just with nothing in
    // it, so callers need no null check.
    std::unique_ptr<QWidget> empty(ManageDialog::_setInstallButton(9));
    EXPECT_EQ(empty->layout()->count(), 0);
}

} // namespace
