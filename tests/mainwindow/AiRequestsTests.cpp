// The window's AI requests with fake dialogs and jobs: where each result
// goes (library, layer slicer, board and "My SVGs"), at which size, the
// line-art staging name, the relief resolution of a mesh, failures, the
// credit bar's refresh, and the picture carving's relief placed only into its
// own plaque.
#include "MainFormFixture.h"
#include "mainwindow/DocumentFilesController.h"
#include "mainwindow/AiController.h"
#include "ScriptedPrompts.h"

#include "board/Board.h"
#include "editor/LayerSliceDialogs.h"
#include "mainwindow/providers/AiProviders.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/providers/FileProviders.h"
#include "mainwindow/providers/GeneratorProvider.h"
#include "mainwindow/NewDialog.h"
#include "mainwindow/providers/NewProjectProvider.h"
#include "patterns/Pattern.h"
#include "views/BoardWin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A flat relief with 0.5 in each cell. The tests tell reliefs apart by name and size, so the
// heights do not matter.
Pattern relief(int w, int h, const QString& name = QStringLiteral("relief"))
{
    std::vector<float> cells(size_t(w) * size_t(h), 0.5f);
    return Pattern(name, w, h, cells.data(), 1, 0, 0, w, w * h);
}

// At 128 units to the inch this is 2 inches wide and 1 inch high. The tests hand the raw pointer
// on to a document page through createWin() or File > New.
Board* smallBoard()
{
    return new Board(128, 256, 128, 32, Board::Inches, QString(), false, false, false, false);
}

// The dialogs, the job and the readers, scripted: each started job waits in
// `jobs` until the test delivers its result.
class FakeAi : public AiPatternProvider, public AiResultProvider, public AiLineArtImporter {
public:
    // Keeps both callbacks, so a test can finish jobs in whatever order it likes and choose
    // success or failure for each.
    struct Job {
        AiRequest request;
        Ready ready;
        Failed failed;
    };

    FakeAi()
    {
        // One object answers for three provider interfaces, so each has to be pointed at it, and
        // the destructor has to clear each again or a pointer to a dead object would remain.
        AiPatternProvider::setInstance(this);
        AiResultProvider::setInstance(this);
        AiLineArtImporter::setInstance(this);
    }
    ~FakeAi() override
    {
        AiPatternProvider::setInstance(nullptr);
        AiResultProvider::setInstance(nullptr);
        AiLineArtImporter::setInstance(nullptr);
    }

    // Notes whether line art was offered before looking at `accept`, so cancelled dialogs are
    // counted too. The outputs are written only when the dialog is accepted.
    bool runDialog(QWidget*, bool offerLineArt, QObject*, AiRequest* out, bool* hasPicture) override
    {
        lineArtOffered << offerLineArt;
        if (!accept)
            return false;
        *out = next;
        *hasPicture = picture;
        return true;
    }
    QString endpoint() override { return QStringLiteral("https://ai.example/genpattern_stl.php"); }
    // Nothing runs here. The job's index in `jobs` is the order of starting, which is the number
    // deliver() takes.
    bool startJob(QWidget*, const AiRequest& request, Ready ready, Failed failed) override
    {
        jobs.push_back({request, std::move(ready), std::move(failed)});
        return true;
    }
    // Appends to the whole file name, so "drawing.svg" gives "drawing.svg.source.png".
    QString lineArtSourcePath(const QString& path) override { return path + QStringLiteral(".source.png"); }
    // Only records the path and leaves the disk alone. The results of one test share a single
    // folder, so a real removal would take later files with it.
    bool removeResultFolder(const QString& path) override
    {
        removed << path;
        return true;
    }

    bool canPreviewLineArt(const QString&) override { return true; }
    // The call is recorded as "file carve groove source" before the answer is given, so cancelled
    // dialogs are listed as well. Whole numbers print without decimals: a carve height of 1.0 and
    // a groove of 0 appear as "1 0". On acceptance the input path itself is reported as the
    // written file.
    bool runLineArt(QWidget*, const QString& path, double carve, double groove, const QString& source,
                    const QString&, QString* written) override
    {
        lineArt << QStringLiteral("%1 %2 %3 %4").arg(QFileInfo(path).fileName()).arg(carve).arg(groove).arg(
                       QFileInfo(source).fileName());
        if (!acceptLineArt)
            return false;
        *written = path;
        return true;
    }
    // Recorded as "file size subject", such as "owl.stl 3 owl", even when loading is set to fail.
    // The relief is 8 by 8, which marks it in the library's list as coming from the model import.
    bool runModelImport(QWidget*, const QString& path, double size, const QString& subject, const QString&,
                        const QString&, Pattern* out) override
    {
        models << QStringLiteral("%1 %2 %3").arg(QFileInfo(path).fileName()).arg(size).arg(subject);
        if (!modelLoads)
            return false;
        *out = relief(8, 8, subject);
        return true;
    }
    // The mesh is twice as wide as high: 1200 cells give 1200 by 600. With meshCells at 0 the
    // result has a name but no cells, which plays the part of an unreadable file.
    Pattern loadReliefMesh(const QString& path, const QString& name) override
    {
        meshReads << QFileInfo(path).fileName();
        return meshCells > 0 ? relief(meshCells, meshCells / 2, name) : Pattern(name);
    }
    // The size is fixed at 16 by 16; meshCells serves here only as the switch between a relief and
    // an empty one.
    Pattern loadHeightmap(const QString& path, const QString& name) override
    {
        heightmapReads << QFileInfo(path).fileName();
        return meshCells > 0 ? relief(16, 16, name) : Pattern(name);
    }
    void lowerReliefBackground(Pattern&) override { ++lowered; }
    // Notes the resolution the relief came in with, or 0 when there is no relief or it has no
    // body. The accepted result is 16 by 16, unlike both the 1200 by 600 mesh and the 8 by 8
    // model, so a saved size shows that the wizard's output was used.
    WizardResult runReliefWizard(QWidget*, const WizardOptions& options, const Pattern* in, Pattern* out) override
    {
        wizards << options;
        wizardResolution = in && in->body ? in->body->resolution : 0;
        if (wizardAnswer == Accepted)
            *out = relief(16, 16, options.patternName);
        return wizardAnswer;
    }

    // Writes no file at the staging path, which leaves copying the drawing there to the window.
    // The message is filled only on failure.
    bool importLineArt(MainForm*, const QString& path, const QString& staging, QString* messages) override
    {
        imported << QFileInfo(path).fileName();
        stagings << staging;
        if (!importWorks) {
            *messages = importMessage;
            return false;
        }
        return true;
    }
    QString addToMySvgs(const QString& path) override
    {
        mySvgs << path;
        return QFileInfo(path).fileName();
    }

    // Calls the job's callback directly, so its effects can be checked on the next line. An index
    // with no job throws from at() instead of reading past the end.
    void deliver(size_t job, const QString& path, const QString& subject)
    {
        jobs.at(job).ready(path, subject, QString(), endpoint());
    }

    // The answer of each accepted dialog until a test replaces it, so asking again without
    // changing it repeats the same request.
    AiRequest next;
    bool accept = true;
    bool picture = true;
    bool acceptLineArt = true;
    bool modelLoads = true;
    // The default gives a 1200 by 600 mesh; with no size asked for, its resolution is 1200 / 8 =
    // 150.
    int meshCells = 1200;
    WizardResult wizardAnswer = Accepted;
    bool importWorks = true;
    QString importMessage;
    std::vector<Job> jobs;
    QList<bool> lineArtOffered;
    QStringList removed, lineArt, models, meshReads, heightmapReads, imported, stagings, mySvgs;
    QList<WizardOptions> wizards;
    int wizardResolution = 0;
    int lowered = 0;
};

class FakeLibrary : public PatternLibraryProvider {
public:
    FakeLibrary() { setInstance(this); }
    ~FakeLibrary() override { setInstance(nullptr); }
    // Recorded as "name WxH", such as "owl 8x8". The size tells which fake reader or wizard made
    // the relief.
    bool saveToLibrary(Pattern* pattern, const QString& name) override
    {
        saved << QStringLiteral("%1 %2x%3").arg(name).arg(pattern->width()).arg(pattern->height());
        return true;
    }
    QStringList saved;
};

class FakeSlicer : public LayerSliceWizardLauncher {
public:
    FakeSlicer() { setInstance(this); }
    ~FakeSlicer() override { setInstance(nullptr); }
    bool run(QWidget*, Board* reference) override
    {
        references << reference;
        return true;
    }
    // Returns the running count, so two calls for one result would show up as 2 in `created`.
    int createBoards() override { return ++created; }
    void presetPattern(const Pattern& pattern, const QString& name) override
    {
        // Only the width is noted, which gives "tower 8" for the 8 by 8 relief of the model
        // import.
        presets << QStringLiteral("%1 %2").arg(name).arg(pattern.width());
    }
    QList<Board*> references;
    QStringList presets;
    int created = 0;
};

// The credit bar as the window knows it: what its factory connects to the
// window's request for the credits.
class CreditBar : public QObject {
    Q_OBJECT
public slots:
    void refresh() { ++refreshes; }

public:
    int refreshes = 0;
};

class AiRequestsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Registered in SetUp(), ahead of the build() call in open(), so that the window finds
        // this factory when it makes the panel. The factory stores the bar in the fixture, so
        // `bar` is null until it has run.
        PanelRegistry::registerFactory(
            QLatin1String(SideDockController::AiCreditsBarKey), [this](MainForm& window, QWidget*) {
                // Made without a parent, so the fixture deletes it in TearDown().
                bar = new CreditBar;
                QObject::connect(&window.ai(), &AiController::aiCreditsRefreshAsked, bar, &CreditBar::refresh);
                return bar;
            });
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // The base goes first and the bar after it. The QPointer makes the delete harmless when no
        // bar was made or it is already gone.
        MainFormTest::TearDown();
        delete bar;
    }
    // Writes a real file, because a staged drawing is really copied. The content is the same for
    // each ending, as the fake readers look only at names. Writing a name again replaces the
    // earlier file.
    QString result(const QString& name) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("<svg/>");
        return path;
    }
    // The window with the fake library in place of the one it installs.
    MainForm& open()
    {
        MainForm& window = build();
        PatternLibraryProvider::setInstance(&library);
        return window;
    }
    // Null when no view is active. It reads m_form, so the window has to be built first.
    Board* activeBoard() const
    {
        BoardWin* view = m_form->activeWin();
        return view ? view->board() : nullptr;
    }
    AiRequest request(const QString& subject, const QString& model, double size)
    {
        AiRequest r;
        r.subject = subject;
        r.model = model;
        r.sizeInches = size;
        return r;
    }

    ScriptedPrompts prompts;
    // The fakes are members of the fixture, so they are installed before SetUp() runs and stay in
    // place until after TearDown().
    FakeAi ai;
    FakeLibrary library;
    FakeSlicer slicer;
    QPointer<CreditBar> bar;
    QTemporaryDir folder;
};

// In these cases punctuation is dropped, runs of spaces become one, and the ends are trimmed;
// hyphens and underscores stay. If nothing is left the name is "line art". The path-like row loses
// its dots and slashes, so it stays one plain file name.
TEST(AiStagingName, SubjectsBecomeSafeFileNames)
{
    const struct {
        const char* subject;
        const char* name;
    } cases[] = {
        {"  A cat: sitting / on a mat!!  ", "A cat sitting on a mat.svg"},
        {"?!:;/", "line art.svg"},
        {"", "line art.svg"},
        // Cut to 48 first: the "!" at 48 is dropped, the name keeps 47.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!bbbb", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.svg"},
        {"../../etc/passwd", "etcpasswd.svg"},
        {"under_score-hyphen 42", "under_score-hyphen 42.svg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AiController::lineArtStagingName(QString::fromUtf8(c.subject)), QString::fromUtf8(c.name))
            << c.subject;
}

// The larger side is divided by the size in inches, and a size of zero or less counts as 8. So
// 1200 / 8 = 150 and 1000 / 8 = 125, while 900 / 3 = 300 uses the height. The result is held
// between 48 and 400: 200 / 8 = 25 rises to 48, and 4000 / 2 = 2000 drops to 400.
TEST(AiReliefResolution, LargerSideOverTheSizeWithinLimits)
{
    const struct {
        int w, h;
        double size;
        int expected;
    } cases[] = {
        {1200, 600, 0, 150}, {200, 100, 0, 48}, {4000, 10, 2, 400}, {100, 900, 3, 300}, {1000, 1000, -1, 125},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AiController::aiReliefResolution(c.w, c.h, c.size), c.expected) << c.w << " " << c.size;
}

TEST_F(AiRequestsTest, AnEmptyRequestStartsNothing)
{
    MainForm& window = open();
    // The subject is only spaces and stays so throughout the test. Just the picture flag changes
    // between the first two calls, so it alone decides whether a job starts.
    ai.next = request(QStringLiteral("   "), QStringLiteral("hitem3d"), 4);
    ai.picture = false;
    window.ai().aiGeneratePattern();
    EXPECT_TRUE(ai.jobs.empty());
    // A picture alone is a request; "hitem3d" models ask for a 3MF.
    ai.picture = true;
    window.ai().aiGeneratePattern();
    ASSERT_EQ(ai.jobs.size(), 1u);
    EXPECT_TRUE(ai.jobs[0].request.want3mf);
    // A cancelled dialog starts nothing.
    ai.accept = false;
    window.ai().aiGeneratePattern();
    EXPECT_EQ(ai.jobs.size(), 1u);
}

TEST_F(AiRequestsTest, EachRequestDeliversToItsOwnPlaceAtItsOwnSize)
{
    MainForm& window = open();
    // Both jobs are open at once, with different sizes and destinations. Each has to keep its own,
    // since `next` is overwritten before either result arrives.
    ai.next = request(QStringLiteral("tower"), QStringLiteral("trellis"), 6);
    window.ai().layerSlicerFromAiTriggered();
    ai.next = request(QStringLiteral("owl"), QStringLiteral("trellis"), 3);
    window.ai().aiGeneratePattern();
    ASSERT_EQ(ai.jobs.size(), 2u);
    // The layer slicer's dialog comes without line art; the pattern dialog offers it.
    EXPECT_EQ(ai.lineArtOffered, (QList<bool>{false, true}));
    EXPECT_FALSE(ai.jobs[0].request.want3mf);

    // The later one first, then the earlier.
    const int before = bar->refreshes;
    // Delivered in reverse order, so a size or destination remembered only for the latest request
    // would send a result to the wrong place.
    ai.deliver(1, result(QStringLiteral("owl.stl")), QStringLiteral("owl"));
    // The ending in capitals has to be recognised just like "stl" in small letters.
    ai.deliver(0, result(QStringLiteral("tower.STL")), QStringLiteral("tower"));
    EXPECT_EQ(ai.models, (QStringList{"owl.stl 3 owl", "tower.STL 6 tower"}));
    EXPECT_EQ(library.saved, QStringList{"owl 8x8"});
    EXPECT_EQ(slicer.presets, QStringList{"tower 8"});
    // Only the tower leads to boards; the owl went to the library and must not start the slicer.
    EXPECT_EQ(slicer.created, 1);
    EXPECT_EQ(bar->refreshes, before + 2);
    // Each job's folder is removed once its result is in.
    EXPECT_EQ(ai.removed.size(), 2);
}

TEST_F(AiRequestsTest, AFailedLayerSlicerModelLeavesLaterRequestsForTheLibrary)
{
    MainForm& window = open();
    ai.next = request(QStringLiteral("tower"), QStringLiteral("trellis"), 6);
    window.ai().layerSlicerFromAiTriggered();
    // The slicer's job now ends without a relief. Its destination has to end with it, or the owl
    // below would land in the slicer.
    ai.modelLoads = false;
    ai.deliver(0, result(QStringLiteral("tower.stl")), QStringLiteral("tower"));
    EXPECT_TRUE(slicer.presets.isEmpty());
    EXPECT_TRUE(library.saved.isEmpty());

    ai.modelLoads = true;
    ai.next = request(QStringLiteral("owl"), QStringLiteral("trellis"), 0);
    window.ai().aiGeneratePattern();
    ai.deliver(1, result(QStringLiteral("owl.stl")), QStringLiteral("owl"));
    EXPECT_EQ(library.saved, QStringList{"owl 8x8"});
    EXPECT_TRUE(slicer.presets.isEmpty());
}

TEST_F(AiRequestsTest, MeshReliefsGetTheirResolutionAndHeightmapsTheirSize)
{
    MainForm& window = open();
    ai.next = request(QStringLiteral("rose"), QStringLiteral("hitem3d"), 0);
    window.ai().aiGeneratePattern();
    // The capitals in the ending also check that case does not matter when the reader is chosen.
    ai.deliver(0, result(QStringLiteral("rose.3MF")), QStringLiteral("rose"));
    EXPECT_EQ(ai.meshReads, QStringList{"rose.3MF"});
    EXPECT_EQ(ai.lowered, 1);
    // No size was given, so the 1200 by 600 mesh gets 1200 / 8 = 150 before the wizard sees it.
    EXPECT_EQ(ai.wizardResolution, 150);
    ASSERT_EQ(ai.wizards.size(), 1);
    EXPECT_EQ(ai.wizards[0].objectName, QStringLiteral("AI Pattern"));
    EXPECT_EQ(ai.wizards[0].patternName, QStringLiteral("rose"));
    // 16 by 16 is the wizard's output, so what is saved is the edited relief and not the mesh as
    // read.
    EXPECT_EQ(library.saved, QStringList{"rose 16x16"});

    ai.next = request(QStringLiteral("leaf"), QStringLiteral("depth"), 5);
    window.ai().aiGeneratePattern();
    ai.deliver(1, result(QStringLiteral("leaf.png")), QStringLiteral("leaf"));
    ASSERT_EQ(ai.wizards.size(), 2);
    // A picture goes to the wizard as a path together with the requested size, and not as a relief
    // with a resolution.
    EXPECT_EQ(ai.wizards[1].heightmapPath, folder.filePath(QStringLiteral("leaf.png")));
    EXPECT_EQ(ai.wizards[1].heightmapSize, 5);

    // An unreadable mesh: a warning, no wizard, nothing saved.
    ai.meshCells = 0;
    ai.next = request(QStringLiteral("bad"), QStringLiteral("hitem3d"), 0);
    window.ai().aiGeneratePattern();
    ai.deliver(2, result(QStringLiteral("bad.3mf")), QStringLiteral("bad"));
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("AI Pattern"));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("The 3D pattern could not be read."));
    // Both counts are still those of the rose and the leaf; the unreadable mesh added nothing.
    EXPECT_EQ(ai.wizards.size(), 2);
    EXPECT_EQ(library.saved.size(), 2);
}

TEST_F(AiRequestsTest, LineArtIsStagedInTheJobsFolder)
{
    MainForm& window = open();
    // Gives the window an active board, which decides the carve height of the request and receives
    // the drawing.
    window.documentTabs().createWin(smallBoard(), nullptr, false);
    ai.next = request(QStringLiteral("  A cat: sitting / on a mat!!  "), QStringLiteral("lineart"), 0);
    window.ai().aiGeneratePattern();
    ASSERT_EQ(ai.jobs.size(), 1u);
    // The board is 1 inch high at 128 units per inch.
    EXPECT_EQ(ai.jobs[0].request.carveHeightIn, 1.0);
    EXPECT_FALSE(ai.jobs[0].request.want3mf);

    // Cancelled: nothing imported, nothing in "My SVGs".
    ai.acceptLineArt = false;
    ai.deliver(0, result(QStringLiteral("drawing.svg")), ai.jobs[0].request.subject);
    // The dialog was shown and recorded, with the carve height of 1 from the request; cancelling
    // it stops what follows.
    EXPECT_EQ(ai.lineArt, QStringList{"drawing.svg 1 0 drawing.svg.source.png"});
    EXPECT_TRUE(ai.imported.isEmpty());
    EXPECT_TRUE(ai.mySvgs.isEmpty());

    ai.acceptLineArt = true;
    // `next` is unchanged, so this is the same request again, now as job 1.
    window.ai().aiGeneratePattern();
    // The subject comes back in its raw form. Cleaning it into a file name happens when the result
    // arrives.
    ai.deliver(1, result(QStringLiteral("drawing.svg")), ai.jobs[1].request.subject);
    const QString staging = folder.filePath(QStringLiteral("A cat sitting on a mat.svg"));
    EXPECT_EQ(ai.stagings, QStringList{staging});
    // The importer wrote nothing there: the drawing itself is copied.
    EXPECT_TRUE(QFile::exists(staging));
    // "My SVGs" gets the staged copy, so the entry carries the readable name and not
    // "drawing.svg".
    EXPECT_EQ(ai.mySvgs, QStringList{staging});

    // A failed import: "AI Line Art" with the reader's words or the default.
    ai.importWorks = false;
    window.ai().aiGeneratePattern();
    ai.deliver(2, result(QStringLiteral("drawing.svg")), QStringLiteral("x"));
    EXPECT_EQ(prompts.asked.last().title, QStringLiteral("AI Line Art"));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("The line art could not be imported."));
    // Still the one drawing from before: a failed import is not added to "My SVGs".
    EXPECT_EQ(ai.mySvgs.size(), 1);
}

TEST_F(AiRequestsTest, LineArtWithoutABoardStartsANewProjectFirst)
{
    MainForm& window = open();
    ai.next = request(QStringLiteral("fern"), QStringLiteral("lineart"), 0);
    window.ai().aiGeneratePattern();
    // With no active board there is no height to take, so the request carries 0.
    EXPECT_EQ(ai.jobs[0].request.carveHeightIn, 0);
    // File > New: the new-board form, filled and accepted.
    prompts.answer(QDialog::Accepted, [](QDialog* d) {
        // Runs while the dialog is open, in place of a user. A failed ASSERT here leaves only this
        // lambda, so the test itself goes on.
        auto* form = qobject_cast<NewDialog*>(d);
        ASSERT_TRUE(form);
        form->form().widthBox->setText(QStringLiteral("12"));
        form->form().heightBox->setText(QStringLiteral("8"));
        form->form().depthBox->setText(QStringLiteral("0.75"));
        form->form().buttonOk->click();
    });
    // The answer above has to be queued before this call, because delivering the drawing is what
    // opens the new-board form. The import comes only after a board exists.
    ai.deliver(0, result(QStringLiteral("fern.svg")), QStringLiteral("fern"));
    ASSERT_TRUE(activeBoard());
    EXPECT_EQ(ai.imported, QStringList{"fern.svg"});
}

TEST_F(AiRequestsTest, AFailureShowsTheServicesMessage)
{
    MainForm& window = open();
    ai.next = request(QStringLiteral("owl"), QStringLiteral("hitem3d"), 0);
    window.ai().aiGeneratePattern();
    // Read after the job has started, so that only refreshes caused by the failure count.
    const int before = bar->refreshes;
    ai.jobs[0].failed(QStringLiteral("Out of credits."));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("AI Pattern"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Out of credits."));
    // A failed job refreshes the credits just as a delivered one does.
    EXPECT_EQ(bar->refreshes, before + 1);
}

// ---- The picture carving's relief ----

class PictureReliefTest : public AiRequestsTest {
protected:
    PictureReliefRequest plaque(Board* board, bool portrait = false, const QString& source = QString())
    {
        PictureReliefRequest r;
        r.board = board;
        r.portrait = portrait;
        // A real image is needed even where its content does not matter, since a null picture is
        // refused.
        r.picture = QImage(24, 16, QImage::Format_RGB32);
        r.picture.fill(Qt::darkGray);
        r.source = source;
        // The name is noted before the answer, so `placed` counts attempts and not successes. The
        // callback captures the fixture, which must outlive the job.
        r.place = [this](const Pattern& relief) {
            placed << relief.name;
            return placeWorks;
        };
        return r;
    }

    QStringList placed;
    bool placeWorks = true;
};

// The title is the file name without its folder and last ending: "/photos/Dog 2.final.jpg" becomes
// "Dog 2.final". Without a source it is "Picture carving". The portrait flag changes only the
// model.
TEST_F(PictureReliefTest, TheRequestTable)
{
    Board board(128, 256, 128, 32, Board::Inches, QString(), false, false, false, false);
    const struct {
        const char* source;
        bool portrait;
        const char* title;
        const char* model;
    } cases[] = {
        {"", false, "Picture carving", "hitem3d"},
        {"/photos/Dog 2.final.jpg", true, "Dog 2.final", "hitem3d_portrait"},
        {"C:/x/cat.png", false, "cat", "hitem3d"},
    };
    for (const auto& c : cases) {
        const PictureReliefRequest p = plaque(&board, c.portrait, QString::fromUtf8(c.source));
        const AiRequest r = AiController::pictureReliefRequest(p, QStringLiteral("https://ai.example/g"));
        EXPECT_EQ(r.subject, QString::fromUtf8(c.title));
        EXPECT_EQ(r.model, QString::fromUtf8(c.model));
        EXPECT_TRUE(r.want3mf);
        // The picture travels inside the request as text, so no address is given for it.
        EXPECT_TRUE(r.imageUrl.isEmpty());
        EXPECT_EQ(r.carveHeightIn, 0);
        EXPECT_EQ(r.endpoint, QStringLiteral("https://ai.example/g"));
        // JPEG at quality 92, in standard Base64.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Encodes the same picture again and compares the bytes, so a change of format or quality
        // in the request shows as a difference.
        p.picture.save(&buffer, "JPEG", 92);
        EXPECT_EQ(r.imageB64.toLatin1(), jpeg.toBase64());
        // FF D8 is the marker each JPEG stream starts with.
        EXPECT_TRUE(QByteArray::fromBase64(r.imageB64.toLatin1()).startsWith("\xFF\xD8"));
    }
}

TEST_F(PictureReliefTest, AReliefIsPlacedInItsPlaqueAndOffered)
{
    MainForm& window = open();
    Board* board = smallBoard();
    window.documentTabs().createWin(board, nullptr, false);
    ASSERT_TRUE(window.ai().startPictureRelief(plaque(board)));
    // Puts another document in front, so the plaque is no longer the active board when its relief
    // arrives.
    window.documentTabs().createWin(smallBoard(), nullptr, false);
    ASSERT_NE(activeBoard(), board);

    ai.deliver(0, result(QStringLiteral("relief.3mf")), QStringLiteral("Dog"));
    EXPECT_EQ(ai.meshReads, QStringList{"relief.3mf"});
    ASSERT_EQ(ai.wizards.size(), 1);
    EXPECT_EQ(ai.wizards[0].objectName, QStringLiteral("Picture Carving"));
    // Unlike the reliefs of the pattern dialog, this one is made for a given plaque, so the wizard
    // is told to keep the full extent and hide the size.
    EXPECT_TRUE(ai.wizards[0].keepFullExtent);
    EXPECT_TRUE(ai.wizards[0].hideSize);
    EXPECT_EQ(placed, QStringList{"Dog"});
    // Delivery brings the plaque's own page to the front again; the board that was active stays
    // without a relief.
    EXPECT_EQ(activeBoard(), board);
    EXPECT_EQ(library.saved, QStringList{"Dog 16x16"});
    EXPECT_EQ(ai.removed.size(), 1);
}

TEST_F(PictureReliefTest, ReadersByEndingAndTheDialogsAnswers)
{
    MainForm& window = open();
    Board* board = smallBoard();
    window.documentTabs().createWin(board, nullptr, false);
    // Five jobs for one plaque, delivered in turn below as a to e. They may be open side by side.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(window.ai().startPictureRelief(plaque(board)));

    ai.deliver(0, result(QStringLiteral("a.STL")), QStringLiteral("a"));
    ai.deliver(1, result(QStringLiteral("b.png")), QStringLiteral("b"));
    // The ending picks the reader: "STL" goes to the mesh reader whatever its case, "png" to the
    // heightmap reader.
    EXPECT_EQ(ai.meshReads, QStringList{"a.STL"});
    EXPECT_EQ(ai.heightmapReads, QStringList{"b.png"});
    EXPECT_EQ(placed.size(), 2);

    // Placing fails: the relief is still offered for the library.
    placeWorks = false;
    ai.deliver(2, result(QStringLiteral("c.3mf")), QStringLiteral("c"));
    EXPECT_EQ(library.saved.last(), QStringLiteral("c 16x16"));

    // Rejected: nothing placed, nothing saved.
    ai.wizardAnswer = AiResultProvider::Rejected;
    const int saves = library.saved.size();
    ai.deliver(3, result(QStringLiteral("d.3mf")), QStringLiteral("d"));
    // Three attempts, a, b and the failed c. The rejected d never reached the callback.
    EXPECT_EQ(placed.size(), 3);
    EXPECT_EQ(library.saved.size(), saves);

    // An empty relief: nothing placed, nothing said.
    ai.meshCells = 0;
    ai.deliver(4, result(QStringLiteral("e.3mf")), QStringLiteral("e"));
    // The wizard ran for a to d. The empty e stops before it, and in contrast to the pattern
    // dialog's unreadable mesh it brings up no message.
    EXPECT_EQ(ai.wizards.size(), 4);
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(PictureReliefTest, AClosedPlaqueIsNeverTouched)
{
    MainForm& window = open();
    Board* board = smallBoard();
    window.documentTabs().createWin(board, nullptr, false);
    ASSERT_TRUE(window.ai().startPictureRelief(plaque(board)));
    ASSERT_TRUE(window.documentTabs().closePage(window.documentTabs().tabWidget()->currentWidget()));
    // Deleted with its page; a board opened now may reuse its address.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Made only after the deferred deletion has run, or the old address could not be free yet. A
    // check that compared addresses alone might take this board for the closed plaque.
    Board* other = smallBoard();
    window.documentTabs().createWin(other, nullptr, false);

    ai.deliver(0, result(QStringLiteral("relief.3mf")), QStringLiteral("Dog"));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Picture Carving"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("The carving of Dog is ready, but its plaque has been closed."));
    EXPECT_TRUE(placed.isEmpty());
    // The closed plaque is noticed before the file is read, so no mesh is loaded for nothing.
    EXPECT_TRUE(ai.meshReads.isEmpty());
    EXPECT_EQ(activeBoard(), other);
}

TEST_F(PictureReliefTest, AFailureLeavesThePlaqueAsItWas)
{
    MainForm& window = open();
    Board* board = smallBoard();
    window.documentTabs().createWin(board, nullptr, false);
    ASSERT_TRUE(window.ai().startPictureRelief(plaque(board)));
    ai.jobs[0].failed(QStringLiteral("busy"));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, QStringLiteral("Picture Carving"));
    // Only the part up to the blank line is fixed here; the advice after it may change without
    // breaking the test.
    EXPECT_TRUE(prompts.asked[0].text.startsWith(QStringLiteral("Plankwise AI could not make the carving: busy\n\n")));
    EXPECT_TRUE(placed.isEmpty());

    // No board or no picture: nothing starts.
    PictureReliefRequest none = plaque(nullptr);
    EXPECT_FALSE(window.ai().startPictureRelief(none));
    PictureReliefRequest blank = plaque(board);
    blank.picture = QImage();
    EXPECT_FALSE(window.ai().startPictureRelief(blank));
    // The count is still the one failed job, which stays in the list; the two refused requests
    // never reached startJob().
    EXPECT_EQ(ai.jobs.size(), 1u);
}

// File > New's picture page starts exactly one job for the plaque it built.
class RelayGenerators : public GeneratorProvider {
public:
    explicit RelayGenerators(MainForm& w) : window(w) { setInstance(this); }
    ~RelayGenerators() override { setInstance(nullptr); }
    QDialog* makeLithophaneDialog(QWidget* parent) override { return new QDialog(parent); }
    Board* takeLithophaneBoard(QDialog*) override { return nullptr; }
    // Keeps the pointer it returns, so the test can compare the board of the opened page with the
    // one built here.
    Board* buildPictureCarving(QDialog*) override { return built = smallBoard(); }
    // Passes the job on to the window's own controller, so the fake AI records it like the others.
    // No `place` callback is set, which is enough here because the test ends without delivering a
    // result.
    void startPictureRelief(QDialog*, Board* b) override
    {
        PictureReliefRequest r;
        r.board = b;
        r.picture = QImage(8, 8, QImage::Format_RGB32);
        r.picture.fill(Qt::gray);
        window.ai().startPictureRelief(r);
    }
    MainForm& window;
    Board* built = nullptr;
};

class PicturePageProject : public NewProjectProvider {
public:
    PicturePageProject() { setInstance(this); }
    ~PicturePageProject() override { setInstance(nullptr); }
    // Both forms are moved under the new dialog, so they are deleted together with it.
    QDialog* makeNewProjectDialog(QWidget* parent, NewDialog* f, NewDialog* s) override
    {
        auto* dialog = new QDialog(parent);
        f->setParent(dialog);
        s->setParent(dialog);
        return dialog;
    }
    // With this answer fileNew() goes on to the generator provider's picture carving. The methods
    // for the other choices return nothing or plain dialogs.
    int acceptedKind(QDialog*) override { return 5; }
    void copyTiling(QDialog*, Board*) override {}
    QString chosenTemplate(QDialog*, double&, double&) override { return {}; }
    Board* takePageBoard(QDialog*, int) override { return nullptr; }
    QDialog* makeFenceDialog(QWidget* parent) override { return new QDialog(parent); }
    Board* takeFenceBoard(QDialog*) override { return nullptr; }
    QString templateDescription(const QString&) override { return {}; }
    bool offersGallery() const override { return false; }
    bool offersSignMaker() const override { return false; }
    QDialog* makeGalleryDialog(QWidget* parent) override { return new QDialog(parent); }
    GalleryChoice galleryChoice(QDialog*) override { return {}; }
    QDialog* makeSignMaker(MainForm* window, BoardWin*) override { return new QDialog(window); }
};

TEST_F(PictureReliefTest, ThePicturePageStartsOneJobForItsPlaque)
{
    MainForm& window = open();
    PicturePageProject project;
    // Both providers are made after the window is built, so they are the instances in place when
    // fileNew() runs. They clear themselves at the end of the test.
    RelayGenerators generators(window);
    prompts.answer(QDialog::Accepted);
    window.files().fileNew();
    ASSERT_TRUE(generators.built);
    // The page must show the very board the generator built, since the running job is tied to that
    // board.
    EXPECT_EQ(activeBoard(), generators.built);
    // Exactly one: a second start, from the window as well as from the provider, would ask the
    // service twice for one plaque.
    ASSERT_EQ(ai.jobs.size(), 1u);
    EXPECT_EQ(ai.jobs[0].request.subject, QStringLiteral("Picture carving"));
}

} // namespace

#include "AiRequestsTests.moc"
