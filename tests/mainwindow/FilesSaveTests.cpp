// Saving projects: the bytes on disk, a save that fails part-way, Save As,
// save-to-folder, back-ups and the layout reset.
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/WindowSettings.h"
#include "FilesFixture.h"

#include "board/ProjectFile.h"
#include "core/TykSettings.h"
#include "support/FileSizeLimit.h"

#include <QAction>
#include <QFileInfo>
#include <QTabBar>

TEST_F(FilesTest, SavedProjectStartsWithHeaderAndRecordHead)
{
    // "TYK", B, version 1, end of properties, record magic 0x1E58, then the
    // record version: 32, or 33 once the board carries notes.
    struct Case {
        const char* notes;
        char version;
    };
    for (const Case& c : {Case{"", 0x20}, Case{"Walnut, oiled", 0x21}}) {
        MainForm& form = build();
        Board* board = openNew(form);
        board->setNotes(QString::fromLatin1(c.notes));
        const QString file = path(QStringLiteral("head.tvn"));
        ASSERT_TRUE(form.files().saveBoard(board, file, false));
        // The length is given because the bytes contain zeros; without it the array would end
        // after the first four. The last byte here is the high half of the record version, and the
        // byte checked after it is the low half, the one that changes.
        const QByteArray expected("\x54\x59\x4B\x42\x00\x01\x00\x1E\x58\x00", 10);
        const QByteArray data = bytes(file);
        // The version is read at index 10, so at least 11 bytes must be there.
        ASSERT_GE(data.size(), 11);
        EXPECT_EQ(data.left(10), expected) << c.notes;
        EXPECT_EQ(data.at(10), c.version) << c.notes;
        // Destroys the window with its board, so the next case starts with a new one.
        m_form.reset();
    }
}

TEST_F(FilesTest, SaveOpenSaveGivesIdenticalBytes)
{
    MainForm& form = build();
    Board* board = openNew(form);
    board->setNotes(QStringLiteral("Cherry"));
    // The mark is set by hand so that the save has something to clear.
    markModified(board);
    const QString first = path(QStringLiteral("first.tvn"));
    // With true as the last argument the save also clears the modified mark, disables the save
    // command and enters the file in the recent list, as the checks below show.
    ASSERT_TRUE(form.files().saveBoard(board, first, true));
    EXPECT_EQ(board->filePath(), first);
    EXPECT_FALSE(modified(board));
    EXPECT_FALSE(form.commands().action(QStringLiteral("Save Board"))->isEnabled());
    EXPECT_EQ(TykSettings().recentFilesList().value(0), QFileInfo(first).absoluteFilePath());

    // A second page for the same file would be the first one again: open a
    // copy under another name.
    const QString copy = path(QStringLiteral("copy.tvn"));
    ASSERT_TRUE(QFile::copy(first, copy));
    ASSERT_TRUE(form.fileOpen(copy, true, false, 0, 0));
    ASSERT_EQ(tabs(), 2);
    Board* opened = form.activeWin()->board();
    ASSERT_NE(opened, board);
    EXPECT_EQ(opened->filePath(), copy);
    EXPECT_EQ(opened->notes(), QStringLiteral("Cherry"));
    const QString second = path(QStringLiteral("second.tvn"));
    ASSERT_TRUE(form.files().saveBoard(opened, second, false));
    // This would fail if anything that differs between the two saves, such as the file's name,
    // were written into the project.
    EXPECT_EQ(bytes(second), bytes(first));
    EXPECT_TRUE(prompts().asked.isEmpty());
}

// A file size limit below the new project's size stands for a full disk: the
// write comes up short (SIGXFSZ ignored). It is set in this process for the
// save alone, not in a forked child: a child of a process with threads may
// not start the save's writer thread (the thread checker stops it there).
TEST_F(FilesTest, FullDiskLeavesThePreviousFileAndTheBoardAsTheyWere)
{
    MainForm& form = build();
    Board* board = openNew(form);
    const QString file = path(QStringLiteral("plank.tvn"));
    // This first save provides the earlier file and path that the failed one must leave alone.
    ASSERT_TRUE(form.files().saveBoard(board, file, true));
    const QByteArray before = bytes(file);
    ASSERT_FALSE(before.isEmpty());

    // These 262144 characters are far more than the 4096 bytes of room the limit below leaves
    // above the old size.
    board->setNotes(QString(256 * 1024, QLatin1Char('n')));
    markModified(board);
    // The earlier save disabled the command. It is enabled by hand, so that finding it enabled
    // afterwards means the failed save did not touch it.
    form.commands().action(QStringLiteral("Save Board"))->setEnabled(true);

    // The cap holds for the save alone; the save's writer thread meets it as
    // a full disk.
    bool saved = false;
    {
        FileSizeLimit limit(rlim_t(before.size() + 4096));
        ASSERT_TRUE(limit.active());
        saved = form.files().saveBoard(board, file, true);
    }
    EXPECT_FALSE(saved);
    const auto asked = messages(37);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().text.contains(QStringLiteral(" - ")));
    // The message shows the path with each colon turned into a slash. The replacement is made on a
    // copy, since replace changes the string it is called on and the path is needed again below.
    EXPECT_TRUE(asked.first().text.contains(QString(file).replace(QLatin1Char(':'), QLatin1Char('/'))));
    EXPECT_EQ(board->filePath(), file);
    EXPECT_TRUE(modified(board));
    EXPECT_TRUE(form.commands().action(QStringLiteral("Save Board"))->isEnabled());
    EXPECT_EQ(bytes(file), before);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plank.tvn")});
}

TEST_F(FilesTest, SaveIntoAMissingFolderKeepsPathAndMarkAndSaysWhy)
{
    MainForm& form = build();
    Board* board = openNew(form);
    const QString kept = path(QStringLiteral("kept.tvn"));
    ASSERT_TRUE(form.files().saveBoard(board, kept, true));
    markModified(board);
    // Taken after the good save, so the comparison shows that the failed path was not added.
    const QStringList recent = TykSettings().recentFilesList();

    // The folder gone is never created in the scratch folder, so the file cannot be opened for
    // writing.
    const QString nowhere = path(QStringLiteral("gone/plank.tvn"));
    EXPECT_FALSE(form.files().saveBoard(board, nowhere, true));
    EXPECT_EQ(board->filePath(), kept);
    EXPECT_TRUE(modified(board));
    EXPECT_EQ(TykSettings().recentFilesList(), recent);
    ASSERT_EQ(messages(37).size(), 1);
    // The text begins with the path, followed by the separator and the reason.
    EXPECT_TRUE(messages(37).first().text.startsWith(
        QString(nowhere).replace(QLatin1Char(':'), QLatin1Char('/')) + QStringLiteral(" - ")));
}

TEST_F(FilesTest, SaveOfABoardWhoseFileWasDeletedGoesToSaveAs)
{
    MainForm& form = build();
    Board* board = openNew(form);
    const QString file = path(QStringLiteral("plank.tvn"));
    // Even with false as the last argument the board takes on this path, so the plain save below
    // has a file to look for.
    ASSERT_TRUE(form.files().saveBoard(board, file, false));
    ASSERT_TRUE(QFile::remove(file));
    form.files().fileSave(); // the scripted Save As dialog is cancelled
    // Exactly one prompt means that no error box came before or after the Save As dialog.
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked.first().what, QStringLiteral("save"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(FilesTest, SaveAsAddsTheTargetsExtensionOnlyToANameWithoutSuffix)
{
    struct Case {
        const char* target;
        const char* answer;
        const char* written;
    };
    // The extension depends on the target and is added only when the name has none. So plank
    // becomes plank.mpc for the first target, while plank.txt stays as typed although it is not
    // that target's own extension.
    const Case cases[] = {
        {klmTargetName, "plank", "plank.mpc"},
        {klmTargetName, "plank.txt", "plank.txt"},
        {tarvishTargetName, "plank", "plank.tvn"},
        {tarvish2TargetName, "plank.tbn", "plank.tbn"},
    };
    for (const Case& c : cases) {
        MainForm& form = build();
        Board* board = openNew(form, c.target);
        prompts().asked.clear();
        prompts().answer(path(QLatin1String(c.answer)));
        form.files().fileSaveAs();
        const QString written = path(QLatin1String(c.written));
        EXPECT_TRUE(QFileInfo::exists(written)) << c.written;
        EXPECT_EQ(board->filePath(), written);
        EXPECT_EQ(form.documentTabs().tabWidget()->tabText(0), QLatin1String(c.written));
        m_form.reset();
        // Empties the scratch folder and makes it again under the same path. A file from one case
        // can then neither pass for the result of the next nor raise a question about overwriting.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }
}

TEST_F(FilesTest, FailedSaveAsKeepsTheTitle)
{
    MainForm& form = build();
    openNew(form);
    const QString before = form.documentTabs().tabWidget()->tabText(0);
    // The chosen folder does not exist, so the dialog is answered but the write fails.
    prompts().answer(path(QStringLiteral("gone/plank.tvn")));
    form.files().fileSaveAs();
    EXPECT_EQ(form.documentTabs().tabWidget()->tabText(0), before);
    EXPECT_EQ(messages(37).size(), 1);
}

TEST_F(FilesTest, SaveToFolderNamesAnUntitledBoardOnce)
{
    // A name typed with or without the extension must give the same file, and never plank.tvn.tvn.
    for (const char* name : {"plank", "plank.tvn"}) {
        MainForm& form = build();
        Board* board = openNew(form);
        prompts().answer(QString::fromLatin1(name));
        form.files().fileSaveTo(m_dir.path());
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plank.tvn")}) << name;
        EXPECT_EQ(board->filePath(), path(QStringLiteral("plank.tvn")));
        m_form.reset();
        // If the file stayed, the second pass would meet it and ask before overwriting, with no
        // answer prepared.
        QFile::remove(path(QStringLiteral("plank.tvn")));
    }
}

TEST_F(FilesTest, SaveToFolderAsksBeforeOverwriting)
{
    MainForm& form = build();
    Board* board = openNew(form);
    const QString target = path(QStringLiteral("plank.tvn"));
    ASSERT_TRUE(write(target, "keep"));
    // Answers are used in the order they are queued: first the name, then the question about the
    // existing file.
    prompts().answer(QStringLiteral("plank"));
    prompts().answer(1); // Cancel
    form.files().fileSaveTo(m_dir.path());
    EXPECT_EQ(bytes(target), QByteArray("keep"));
    EXPECT_TRUE(board->filePath().isEmpty());

    // The cancelled save left the board without a path, so the name is asked for again and has to
    // be queued again.
    prompts().answer(QStringLiteral("plank"));
    prompts().answer(0); // OK
    form.files().fileSaveTo(m_dir.path());
    // A project file starts with these four letters, so the old content was really replaced.
    EXPECT_TRUE(bytes(target).startsWith("TYKB"));
}

TEST_F(FilesTest, BackupsPutTheActiveBoardFirstAndChangeNoBoard)
{
    MainForm& form = build();
    Board* boards[3];
    for (int i = 0; i < 3; ++i) {
        boards[i] = openNew(form);
        boards[i]->setNotes(QStringLiteral("board %1").arg(i));
    }
    // Only the first board gets a path, so the back-up is tried on a saved board and on two
    // untitled ones.
    ASSERT_TRUE(form.files().saveBoard(boards[0], path(QStringLiteral("one.tvn")), false));
    // All three boards are marked, so the last loop can show that a back-up clears no mark.
    for (Board* board : boards)
        markModified(board);
    // The middle page is made active so that the expected order differs from the tab order.
    form.documentTabs().tabWidget()->setCurrentIndex(1);
    ASSERT_EQ(form.activeWin()->board(), boards[1]);

    form.files().backupAll();
    const QString folder = TykSettings::libraryDir() + QStringLiteral("/backups/");
    // The active board 1 comes first, and the others follow in tab order, 0 and then 2.
    const int order[3] = {1, 0, 2}; // backupFile0, 1, 2
    for (int n = 0; n < 3; ++n) {
        const QString file = folder + QStringLiteral("backupFile%1").arg(n);
        ASSERT_TRUE(QFileInfo::exists(file)) << n;
        QString error;
        // The caller owns the board that open returns, and a null result means the file could not
        // be read.
        std::unique_ptr<Board> read(ProjectFile::open(file, &error));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->notes(), QStringLiteral("board %1").arg(order[n]));
    }
    // A back-up writes to another file without making it the board's own: the saved board keeps
    // its path and the untitled one stays untitled.
    EXPECT_EQ(boards[0]->filePath(), path(QStringLiteral("one.tvn")));
    EXPECT_TRUE(boards[1]->filePath().isEmpty());
    for (Board* board : boards)
        EXPECT_TRUE(modified(board));
}

TEST_F(FilesTest, ResetAnsweredCancelKeepsTheWindowAndTheMark)
{
    MainForm& form = build();
    form.show();
    // The second button declines: the window stays visible and no reset is requested.
    prompts().answer(1);
    form.files().confirmReset();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.windowSettings().resetRequested());
    ASSERT_EQ(messages(35).size(), 1);

    prompts().answer(0);
    // Asking again in the same window shows that the refusal left nothing behind. This time the
    // request is recorded and the window closes.
    form.files().confirmReset();
    EXPECT_TRUE(form.windowSettings().resetRequested());
    EXPECT_FALSE(form.isVisible());
}
