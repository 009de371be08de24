// Sharing the open board on the store, saving it as a template and writing
// its constraints to a file: fake providers record what they were given, and
// the user's board must come out exactly as it went in.
#include "FilesFixture.h"

#include "board/ProjectFile.h"
#include "constraints/Constraint.h"
#include "core/Fio.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/providers/FileProviders.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>

namespace {

// Drives sharing, template saving and constraint export through a real main form, with scripted
// providers in place of the store and the catalogue. The fixture installs both fakes, a test calls
// the form's file controller, and the fakes keep the arguments for the checks that follow. Most
// tests take a Snapshot before the call and compare it afterwards, so a change to the user's board
// shows up. Recorded values carry over from one call to the next, so a test that checks that
// something did not happen must start from a cleared or known value.
struct FakeShare : ProjectShareProvider {
    void share(QWidget* parent, const QByteArray& project, const QString& name, const QImage& picture,
               const QString& shownTitle, const QStringList& shownBits, const QStringList& shownBoards,
               std::function<QImage()> fresh) override
    {
        ++calls;
        // The parameter hides the member of the same name, so this-> is needed to record it.
        this->parent = parent;
        bytes = project;
        fileName = name;
        hadPicture = !picture.isNull();
        title = shownTitle;
        bits = shownBits;
        boards = shownBoards;
        // The dialog may ask again for a fresh picture, as often as it likes.
        if (fresh) {
            // The first result is thrown away: a callback that works only once would fail on the
            // second call below.
            fresh();
            // With a first picture, the second fresh one must also exist. Without a first picture
            // this is true whatever comes back. If no callback is passed, the flag keeps its
            // earlier value, false in a new fake.
            freshAgain = !fresh().isNull() || !hadPicture;
        }
    }
    int calls = 0;
    QWidget* parent = nullptr;
    QByteArray bytes;
    QString fileName, title;
    QStringList bits, boards;
    bool hadPicture = false, freshAgain = false;
};

// The catalogue's side of Save as Template: scripted dialog answers, and
// conventions that leave a mark on the board they are given.
struct FakeTemplates : TemplateCatalogProvider {
    bool available() const override { return on; }
    bool skipToBoard(Fio*) override { return false; }
    void unlockCutouts(Board*, bool) override {}
    void repairShrunkRise(Board*) override {}
    bool scaleBoard(Board*, double, double) override { return false; }

    // AnUntitledBoardIsSharedFromMemory expects exactly this name in the shared bit list, so the
    // two strings must change together.
    QStringList bitNames(Board*) override { return {QStringLiteral("1/8\" Ball Nose")}; }
    bool askToSave(QWidget*, const QString& proposed, Board*, TemplateSaveAnswers* out) override
    {
        // Recorded before the accept check, so a cancelled dialog still leaves the proposed name,
        // and an empty value means the dialog was never reached.
        asked = proposed;
        if (!accept)
            return false;
        *out = answers;
        return true;
    }
    int applyLockConvention(Board* board) override
    {
        locked = board;
        // The mark is appended, so the notes also show the order of the steps: "Oak" becomes "Oak
        // locked shrunk" when locking runs first, and "Oak shrunk" when it is left out.
        board->setNotes(board->notes() + QStringLiteral(" locked"));
        return 1;
    }
    int shrinkPatterns(Board* board, double factor) override
    {
        shrunk = board;
        this->factor = factor;
        board->setNotes(board->notes() + QStringLiteral(" shrunk"));
        return 2;
    }
    bool save(const TemplateRecord& r, const QImage* picture) override
    {
        // Counted and recorded even when saveWorks is false, so a count of zero means that save
        // was never called, not that it failed.
        ++saves;
        record = r;
        hadPicture = picture != nullptr;
        return saveWorks;
    }

    bool on = true, accept = true, saveWorks = true, hadPicture = false;
    QString asked;
    TemplateSaveAnswers answers;
    // Kept only to compare addresses. The copy may be gone once the controller returns, so neither
    // pointer may be dereferenced.
    Board* locked = nullptr;
    Board* shrunk = nullptr;
    double factor = 0;
    int saves = 0;
    TemplateRecord record;
};

class Sharing : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        TemplateCatalogProvider::setInstance(&templates);
        ProjectShareProvider::setInstance(&store);
        // Nothing here creates the folders of this path. A test that puts a file there itself has
        // to call mkpath first.
        templates.answers.path = path(QStringLiteral("templates/sign/welcome.tvn"));
        templates.answers.name = QStringLiteral("Welcome");
        templates.answers.category = QStringLiteral("Sign");
        templates.answers.description = QStringLiteral("A sign.");
        templates.answers.bits = {QStringLiteral("1/8\" Ball Nose")};
        templates.answers.lockStructure = true;
    }
    // The base class goes first, so whatever it tears down can still reach the providers. Both
    // must be unregistered before the fixture's members are destroyed, or the static instances
    // would point at dead objects.
    void TearDown() override
    {
        FilesTest::TearDown();
        TemplateCatalogProvider::setInstance(nullptr);
        ProjectShareProvider::setInstance(nullptr);
    }
    // What must not change: the file path, the modified mark, the board's
    // record and what a save would write.
    struct Snapshot {
        QString file;
        bool modified = false;
        QString notes;
        QByteArray bytes;
        // Compares all members, so a field added to the struct joins every before-and-after check
        // by itself.
        bool operator==(const Snapshot&) const = default;
    };
    // The comparisons rely on toBytes giving the same bytes for an unchanged board. Anything that
    // varied from one save to the next would break them.
    static Snapshot snapshot(Board* board)
    {
        Snapshot s{board->filePath(), FilesTest::modified(board), board->notes(), {}};
        ProjectFile::toBytes(*board, s.bytes, nullptr);
        return s;
    }

    // A fresh fixture is built for each test, so counters and recorded values start from their
    // defaults.
    FakeShare store;
    FakeTemplates templates;
};

TEST_F(Sharing, AnUntitledBoardIsSharedFromMemory)
{
    MainForm& form = build();
    Board* board = openNew(form);
    // The note is a marker that can be read back out of the shared bytes further down.
    board->setNotes(QStringLiteral("Maple"));
    // Marked on purpose: a share that quietly saved the board and cleared the mark would then
    // differ from the snapshot.
    markModified(board);
    const Snapshot before = snapshot(board);
    form.files().fileShareProject();
    ASSERT_EQ(store.calls, 1);
    EXPECT_EQ(store.title, "My Project");
    EXPECT_EQ(store.fileName, "My Project.tvn");
    EXPECT_EQ(store.boards, QStringList({"One board, 12\" x 8\" x 0.75\""}));
    EXPECT_EQ(store.bits, QStringList({"1/8\" Ball Nose"}));
    EXPECT_EQ(store.parent, &form);
    EXPECT_TRUE(store.freshAgain);
    // The bytes a save would write, and nothing in the temporary folder.
    EXPECT_EQ(store.bytes, before.bytes);
    EXPECT_TRUE(QDir::temp().entryList({QStringLiteral("hbshare_*")}).isEmpty());
    EXPECT_EQ(snapshot(board), before);
    // The caller owns the board that fromBytes returns.
    std::unique_ptr<Board> back(ProjectFile::fromBytes(store.bytes, nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->notes(), "Maple");

    // A saved board goes under its own name.
    const QString file = path(QStringLiteral("Birdhouse.tvn"));
    ASSERT_TRUE(form.files().saveBoard(board, file, false));
    form.files().fileShareProject();
    // The title drops the extension while the file name keeps it.
    EXPECT_EQ(store.title, "Birdhouse");
    EXPECT_EQ(store.fileName, "Birdhouse.tvn");
    EXPECT_EQ(board->filePath(), file);
}

TEST_F(Sharing, ShareNeedsTheStoreAndTemplatesTheCatalogue)
{
    MainForm& form = build();
    openNew(form);
    form.updateActions();
    EXPECT_TRUE(form.commands().action(QStringLiteral("Share Project on Mallowyard..."))->isEnabled());
    EXPECT_TRUE(form.commands().action(QStringLiteral("Save as Template"))->isVisible());
    // Both providers go away after the actions were switched on, and updateActions is run again to
    // pick that up. Sharing is then disabled, whereas the template command is hidden.
    ProjectShareProvider::setInstance(nullptr);
    templates.on = false;
    form.updateActions();
    EXPECT_FALSE(form.commands().action(QStringLiteral("Share Project on Mallowyard..."))->isEnabled());
    EXPECT_FALSE(form.commands().action(QStringLiteral("Save as Template"))->isVisible());
    // Called directly, past the disabled and hidden actions, so the handlers themselves have to
    // cope with missing providers.
    form.files().fileShareProject();
    form.files().fileSaveAsTemplate();
    EXPECT_EQ(store.calls, 0);
    EXPECT_TRUE(templates.asked.isEmpty());
}

TEST_F(Sharing, ATemplateIsMadeFromACopyOfTheBoard)
{
    MainForm& form = build();
    Board* board = openNew(form);
    board->setNotes(QStringLiteral("Oak"));
    // Differs from the scripted name "Welcome", so the proposal taken from the file can be told
    // apart from the dialog's answer.
    const QString own = path(QStringLiteral("Welcome Sign.tvn"));
    ASSERT_TRUE(form.files().saveBoard(board, own, false));
    markModified(board);
    const Snapshot before = snapshot(board);
    form.files().fileSaveAsTemplate();
    EXPECT_EQ(templates.asked, "Welcome Sign");
    // The conventions went onto another board, which is what was written.
    EXPECT_NE(templates.shrunk, nullptr);
    EXPECT_NE(templates.shrunk, board);
    EXPECT_EQ(templates.locked, templates.shrunk);
    EXPECT_DOUBLE_EQ(templates.factor, 0.15);
    std::unique_ptr<Board> written(ProjectFile::open(templates.answers.path, nullptr));
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->notes(), "Oak locked shrunk");
    EXPECT_EQ(snapshot(board), before);
    // The project's own file must not have picked up the marks either.
    EXPECT_EQ(std::unique_ptr<Board>(ProjectFile::open(own, nullptr))->notes(), "Oak");

    ASSERT_EQ(templates.saves, 1);
    const TemplateRecord& r = templates.record;
    EXPECT_EQ(r.path, templates.answers.path);
    EXPECT_EQ(r.name, "Welcome");
    EXPECT_EQ(r.category, "Sign");
    EXPECT_EQ(r.description, "A sign.");
    EXPECT_EQ(r.bits, QStringList({"1/8\" Ball Nose"}));
    EXPECT_EQ(r.machineTarget, board->machineTargetName());
    EXPECT_DOUBLE_EQ(r.length, 12);
    EXPECT_DOUBLE_EQ(r.width, 8);
    EXPECT_DOUBLE_EQ(r.thickness, 0.75);
    // Carve times only when the dialog asked for them.
    EXPECT_EQ(r.carveSeconds, (std::array<int, 4>{-1, -1, -1, -1}));

    // Unlocked when the box is off.
    templates.answers.lockStructure = false;
    // The first run left a pointer here. Without the reset the null check below could not show
    // that locking was skipped.
    templates.locked = nullptr;
    prompts().answer(0); // replace the template just written
    form.files().fileSaveAsTemplate();
    EXPECT_EQ(templates.locked, nullptr);
    std::unique_ptr<Board> again(ProjectFile::open(templates.answers.path, nullptr));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->notes(), "Oak shrunk");
    EXPECT_EQ(snapshot(board), before);
}

TEST_F(Sharing, ATemplateOverAnotherAsksFirst)
{
    MainForm& form = build();
    Board* board = openNew(form);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(templates.answers.path).absolutePath()));
    ASSERT_TRUE(write(templates.answers.path, "theirs"));
    const Snapshot before = snapshot(board);
    // Answers are button positions counted from 0, so 1 is "No" in the list checked below.
    prompts().answer(1);
    form.files().fileSaveAsTemplate();
    ASSERT_FALSE(prompts().asked.isEmpty());
    EXPECT_EQ(prompts().asked.last().title, "Save as Template");
    EXPECT_EQ(prompts().asked.last().text, "A template called \"Welcome\" is already in Sign.  Replace it?");
    EXPECT_EQ(prompts().asked.last().buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(bytes(templates.answers.path), "theirs");
    EXPECT_EQ(templates.saves, 0);
    // Still null, so the question comes before any convention is applied.
    EXPECT_EQ(templates.shrunk, nullptr);
    EXPECT_EQ(snapshot(board), before);

    // Cancelled in the dialog: nothing at all.
    templates.accept = false;
    // The refusal comes from the catalogue's dialog, so no prompt has to be scripted.
    form.files().fileSaveAsTemplate();
    EXPECT_EQ(templates.saves, 0);
}

TEST_F(Sharing, FailingTemplateSavesLeaveTheBoard)
{
    MainForm& form = build();
    Board* board = openNew(form);
    markModified(board);
    const Snapshot before = snapshot(board);

    // A folder that cannot be made: message 37 names it.
    ASSERT_TRUE(write(path(QStringLiteral("plain")), "x"));
    templates.answers.path = path(QStringLiteral("plain/sign/t.tvn"));
    form.files().fileSaveAsTemplate();
    ASSERT_EQ(messages(37).size(), 1);
    EXPECT_TRUE(messages(37)[0].text.contains(QStringLiteral("plain/sign"))) << qPrintable(messages(37)[0].text);
    EXPECT_EQ(templates.shrunk, nullptr);

    // The manifest that cannot be written: message 37 with the template's path.
    templates.answers.path = path(QStringLiteral("ok/t.tvn"));
    templates.saveWorks = false;
    form.files().fileSaveAsTemplate();
    // The list is cumulative: one message from the folder failure above and one from this one.
    ASSERT_EQ(messages(37).size(), 2);
    EXPECT_EQ(snapshot(board), before);
}

TEST_F(Sharing, ConstraintsGoToAFileOfTheirOwn)
{
    MainForm& form = build();
    openNew(form);
    QByteArray expected;
    {
        // The reference bytes come straight from saveAll. The inner scope finishes the writer and
        // the buffer before the bytes are compared.
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(Constraint::saveAll(&fio, false));
        fio.close();
    }
    const QString file = path(QStringLiteral("cons.mcn"));
    // The answer has no extension, yet the file is expected at cons.mcn, so the suffix has to be
    // added on the way.
    prompts().answer(path(QStringLiteral("cons")));
    form.files().dumpConstraints();
    EXPECT_EQ(prompts().asked.last().title, "Save Constraints");
    EXPECT_EQ(bytes(file), expected);

    // Asked before replacing; Cancel keeps the file.
    ASSERT_TRUE(write(file, "older"));
    // Two answers are queued in the order they are used: the file dialog first, then the replace
    // question, where 1 is Cancel and 0 is Replace.
    prompts().answer(file);
    prompts().answer(1);
    form.files().dumpConstraints();
    ASSERT_EQ(messages(40).size(), 1);
    EXPECT_EQ(messages(40)[0].buttons, QStringList({"Replace", "Cancel"}));
    EXPECT_EQ(bytes(file), "older");
    prompts().answer(file);
    prompts().answer(0);
    form.files().dumpConstraints();
    EXPECT_EQ(bytes(file), expected);

    // Nothing chosen: nothing written.
    const qsizetype asked = prompts().asked.size();
    // No answer is queued, which counts as cancelling. Exactly one more prompt means that no
    // replace question followed.
    form.files().dumpConstraints();
    EXPECT_EQ(prompts().asked.size(), asked + 1);
}

} // namespace
