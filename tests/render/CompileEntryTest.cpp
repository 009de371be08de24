// The compile entry: the builder it makes and the order of what the render
// hands it, the compile resolution with its memory failure, the board scan
// after a multi-quality compile, builder errors and the font check.
#include "render/BoardRenderer.h"
#include "support/Absent.h"

#include "board/Board.h"
#include "board/BoardHost.h"
#include "board/BoardScript.h"
#include "board/BoardViewLink.h"
#include "bits/Bit.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "paths/SmPath.h"

#include "RecordingScript.h"
#include "support/LogCapture.h"
#include "support/MemoryLimit.h"
#include "support/TestOutlines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Keeps the step sizes the board reports, in order, so a test can tell whether a compile switched
// the grid resolution and whether it switched back.
class StepView : public BoardViewLink {
public:
    void update(bool) override {}
    void setGoodStepSize(int step) override { steps.append(step); }
    QList<int> steps;
};

// A renderer whose whole-board render is the test's own.
class ScriptedRenderer : public BoardRenderer {
public:
    // A hook that wants the real walk has to call BoardRenderer::render by its qualified name; a
    // plain virtual call would land here again and recurse without end.
    void render(Board* board, bool first, bool updateInfo) override
    {
        if (onRender)
            onRender(*board, first);
        else
            BoardRenderer::render(board, first, updateInfo);
    }
    // The preview render after a compile runs in the background.
    void renderInBackground(Board* board, bool updateInfo) override
    {
        // With a hook set, the preview runs at once on the calling thread, so its effects are
        // there when compile returns. A test that sets ownBackground gets the real background
        // render and has to wait for it.
        if (onRender && !ownBackground)
            onRender(*board, false);
        else
            BoardRenderer::renderInBackground(board, updateInfo);
    }
    std::function<void(Board&, bool)> onRender;
    // Background renders are the renderer's own, not the test's.
    bool ownBackground = false;
};

// Fixture that puts its own renderer and builder factory in place of the real ones. Each builder a
// compile asks for is a RecordingScript that reports into the fixture's members, so the tests can
// still read the calls after the compile has deleted the builder.
class Compile : public ::testing::Test {
protected:
    Compile()
    {
        BoardRenderService::setInstance(&renderer);
        BoardScript::setFactory([this](const BoardScript::Params& p) -> BoardScript* {
            // Overwritten for each builder, so after several compiles params describes the last
            // one.
            params = p;
            auto* s = new RecordingScript;
            s->destroyed = &destroyed;
            s->keepCalls = &calls;
            // The error and the write hook are handed over when the builder is made, so a test has
            // to set them before it compiles.
            s->error = builderError;
            s->onWrite = onWrite;
            return s;
        });
    }
    ~Compile() override
    {
        // The factory captures this and the service holds the address of the renderer member, so
        // both are replaced here, before the members are destroyed.
        BoardScript::setFactory({});
        BoardRenderer::install();
    }

    // The defaults give a 64 by 48 unit board, 16 units thick, at 128 units per inch.
    std::unique_ptr<Board> board(int width = 64, int height = 48)
    {
        return std::make_unique<Board>(128, width, height, 16, Board::Inches, QString(), false, false, false, false);
    }

    ScriptedRenderer renderer;
    BoardScript::Params params;
    QStringList calls;
    int destroyed = 0;
    QString builderError;
    std::function<void()> onWrite;
};

TEST_F(Compile, OneDraftPassFedByTheRenderThenAPreviewRender)
{
    auto b = board();
    b->setFilePath(QStringLiteral("/projects/Sign.hbp"));
    new Carving(b.get(), 0, Carving::VectorOutline);
    new Carving(b.get(), 3, Carving::VectorOutline);
    QList<bool> scriptDuringRender;
    // The hook runs twice: for the compile, with the builder attached, and for the preview,
    // without it. Only the first goes on to the real render, so the recorded calls come from the
    // compile's walk alone.
    renderer.onRender = [&](Board& bd, bool first) {
        scriptDuringRender.append(bd.boardScript() != nullptr);
        if (bd.boardScript())
            renderer.BoardRenderer::render(&bd, first, true);
    };
    QString error;
    LogCapture log;
    const QByteArray bytes = b->compile(error, 4);
    EXPECT_EQ(bytes, QByteArrayLiteral("program"));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(params.version, 4u);
    // The program's name is the file's base name, without folder or extension.
    EXPECT_EQ(params.name, QStringLiteral("Sign"));
    EXPECT_EQ(params.quality, QUALITY_DRAFT);
    EXPECT_EQ(scriptDuringRender, QList<bool>({true, false}));
    // The back face is walked before the top face.
    EXPECT_EQ(calls, QStringList({"addBoard 0", "addFace 3", "addFace 0", "data"}));
    EXPECT_EQ(b->compiledXMin, 11);
    EXPECT_EQ(b->compiledXMax, 22);
    EXPECT_EQ(b->boardScript(), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Board::Compiling for version 4")));
}

// The compile's own render leaves the maps as the builder saw them; the
// preview drawn after it (in the background) is the one a plain render draws.
TEST_F(Compile, ThePreviewAfterACompileIsTheOneAPlainRenderDraws)
{
    auto b = board();
    Bit bit(QStringLiteral("ball"), Bit::BallnoseType, 10.0f / 128, 0, 0);
    Carving* c = TestOutlines::rectangle(b.get(), 0, 8, 8, 40, 24);
    c->defaultCut->bit = &bit;
    c->defaultCut->depth = 6;
    // Copies the depth and owner maps of face 0, since later renders write into the grids and a
    // pointer to them would compare the maps with themselves.
    auto maps = [&] {
        const FaceGrid& g = b->grids[0];
        const size_t cells = size_t(g.columns()) * g.rows();
        return std::make_pair(std::vector<float>(g.z.get(), g.z.get() + cells),
                              std::vector<quint16>(g.owner.get(), g.owner.get() + cells));
    };
    b->setDirty();
    b->render(false, false);
    const auto plain = maps();
    // Two blank maps would compare equal too, so the reference has to contain a cut.
    ASSERT_TRUE(std::any_of(plain.first.begin(), plain.first.end(), [](float z) { return z > 0; }));
    // The compile's render, fed to the builder, leaves maps of its own.
    renderer.onRender = [&](Board& bd, bool first) {
        renderer.BoardRenderer::render(&bd, first, true);
        // Spoils the first 64 cells, one row of this board at full detail, after the compile's
        // walk. A preview that reused those maps instead of drawing its own would fail the
        // comparison below.
        if (bd.boardScript())
            std::fill(bd.grids[0].z.get(), bd.grids[0].z.get() + 64, 99.0f);
    };
    renderer.ownBackground = true;
    // The second round starts from the state a finished preview leaves behind, not from a plain
    // render.
    for (int round = 0; round < 2; ++round) {
        QString error;
        // The outline is made again in the compile's render, its old path retired.
        b->setDirty();
        EXPECT_EQ(b->compile(4, QStringLiteral("P"), QUALITY_GOOD, {}, error), QByteArrayLiteral("program"));
        // The program came back first; the view keeps its surface meanwhile,
        // and the retired path is left for the preview's end to free.
        EXPECT_TRUE(renderer.backgroundRenderRunning(b.get())) << "round " << round;
        EXPECT_TRUE(b->surfaceHeld) << "round " << round;
        EXPECT_GT(SmPath::retiredCount(), 0) << "round " << round;
        QElapsedTimer clock;
        clock.start();
        // Events are processed while waiting, so that work queued to this thread can run. The ten
        // second limit turns a render that never ends into a failed check instead of a hang.
        while ((renderer.backgroundRenderRunning(b.get()) || renderer.renderPending(b.get())) &&
               clock.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        EXPECT_TRUE(maps() == plain) << "round " << round;
        // The paths the compile's render retired went with the preview's end.
        EXPECT_EQ(SmPath::retiredCount(), 0) << "round " << round;
    }
}

// No hook is set, so the real render feeds the builder.
TEST_F(Compile, TheRealRenderAnnouncesTheBoardAndEachFaceBeforeItsWalk)
{
    auto b = board();
    b->rotary = true;
    QString error;
    b->compile(error, 4);
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls[0], QStringLiteral("addBoard 2"));
    // Each face walk ends with the back depth of a rotary board, after the
    // face was announced.
    for (int i = 0; i < calls.size(); ++i) {
        // The look back at i - 1 stays in range because the first call is addBoard, so a back
        // depth cannot be at index 0.
        if (calls[i].startsWith(QStringLiteral("updateBackDepth"))) {
            EXPECT_TRUE(calls[i - 1].startsWith(QStringLiteral("addFace")) ||
                        calls[i - 1].startsWith(QStringLiteral("updateBackDepth")))
                << calls.join(", ").toStdString();
        }
    }
    // The stock diameter is the board's thickness in inches: 16 units at 128 per inch is 0.125.
    EXPECT_DOUBLE_EQ(b->rotaryStockDiameter, 16.0 / 128);
}

TEST_F(Compile, NoSwitchWhenTheCompileFactorIsThePreviewFactor)
{
    auto b = board();
    StepView view;
    b->setView(&view);
    renderer.onRender = [](Board&, bool) {};
    QString error;
    EXPECT_EQ(b->compileMulti(error, 4).size(), 2);
    // The board is already at factor 1, so the view hears of no step at all.
    EXPECT_TRUE(view.steps.isEmpty());
    // With a coarser preview the grids go to full detail and back.
    ASSERT_TRUE(b->setResolutionSubsampleFactor(2, false));
    // Drops anything the factor change above reported, leaving only the compile's own switches.
    view.steps.clear();
    QList<int> factors;
    renderer.onRender = [&](Board& bd, bool) { factors.append(bd.subsampleFactor); };
    EXPECT_EQ(b->compileMulti(error, 4).size(), 2);
    // The compile's render sees factor 1 and the preview factor 2, so the grids are switched back
    // before the preview is drawn.
    EXPECT_EQ(view.steps, QList<int>({1, 2}));
    EXPECT_EQ(factors, QList<int>({1, 2}));
    EXPECT_EQ(b->subsampleFactor, 2);
    // The view is a local declared after the board and is destroyed first, so the board must let
    // go of it here.
    b->setView(nullptr);
}

// The builder has taken what it needs of the maps by the walk's end: the
// grids of the compile resolution are gone before the program is written.
TEST_F(Compile, TheProgramIsWrittenWithThePreviewGridsBack)
{
    auto b = board();
    ASSERT_TRUE(b->setResolutionSubsampleFactor(2, false));
    const int previewColumns = b->grids[0].columns();
    QList<int> walked, written;
    renderer.onRender = [&](Board& bd, bool) {
        // The preview render has no builder and is left out of the record.
        if (bd.boardScript())
            walked << bd.subsampleFactor << bd.grids[0].columns();
    };
    onWrite = [&] { written << b->subsampleFactor << b->grids[0].columns(); };
    QString error;
    EXPECT_EQ(b->compile(4, QStringLiteral("P"), QUALITY_GOOD, {}, error), QByteArrayLiteral("program"));
    // At factor 1 the 64 unit wide board has 64 columns.
    EXPECT_EQ(walked, QList<int>({1, 64}));
    EXPECT_EQ(written, QList<int>({2, previewColumns}));
    walked.clear();
    written.clear();
    EXPECT_EQ(b->compileMulti(error, 4).size(), 2);
    EXPECT_EQ(walked, QList<int>({1, 64}));
    // Two programs come back, yet there is one pair in each list: both qualities share a single
    // walk and a single write.
    EXPECT_EQ(written, QList<int>({2, previewColumns}));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(Compile, WithoutTheMemoryForTheCompileResolutionNothingIsCompiled)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("no address-space cap under a sanitizer");
    auto b = board(2048, 2048);
    ASSERT_TRUE(b->setResolutionSubsampleFactor(2, false));
    int renders = 0;
    renderer.onRender = [&](Board&, bool) { ++renders; };
    double cells = 0;
    for (int f = 0; f < Board::FaceCount; ++f)
        cells += double(b->faceWidthUnits(f)) * b->faceHeightUnits(f);
    // Six bytes a cell, a float depth and a 16-bit owner, summed over the faces and rounded to
    // whole megabytes. One face of 2048 by 2048 units alone comes to 24 MB, well above the 8 MB
    // cap.
    const long long need = std::llround(cells * 6 / 1048576.0);
    QString error;
    LogCapture log;
    // Starts non-empty, so the check below proves that the failed compile returned an empty list.
    QList<QByteArray> programs{QByteArrayLiteral("x")};
    {
        // The cap is confined to this block, so the checks after it can allocate freely. The 16 MB
        // trial shows that the cap really bites before the result is relied on.
        MemoryLimit limit(8ll << 20);
        if (!limit.active() || !limit.refuses(16u << 20))
            HB_ABSENT("the cap does not hold here");
        programs = b->compileMulti(error, 4);
    }
    EXPECT_TRUE(programs.isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Not enough memory to compile this board at full detail.\n\n")));
    EXPECT_TRUE(error.contains(QStringLiteral("needs about %1 MB at 128 units per inch").arg(need)))
        << error.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("compile: aborted -- full-res flip to ssf 1 failed, need ~%1 MB").arg(need)));
    EXPECT_EQ(b->boardScript(), nullptr);
    // The builder had already been made when the switch failed, and it is still deleted.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(b->subsampleFactor, 2);
    // Neither the compile's walk nor a preview takes place, and the preview grids stay at factor
    // 2.
    EXPECT_EQ(renders, 0);
    // The final compile fails the same way.
    error.clear();
    QByteArray bytes = "x";
    {
        MemoryLimit limit(8ll << 20);
        if (!limit.active() || !limit.refuses(16u << 20))
            HB_ABSENT("the cap does not hold here");
        bytes = b->compile(4, QStringLiteral("P"), QUALITY_GOOD, {}, error);
    }
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Not enough memory")));
    EXPECT_EQ(b->subsampleFactor, 2);
}

TEST_F(Compile, TheBoardScanAfterAMultiQualityCompile)
{
    auto b = board(64, 48);
    // 0.04 inch at 128 units per inch, in sixteenths, plus one.
    const float T = std::lround(128 * 0.04 * 16) + 1;
    auto* relief = new Carving(b.get(), 0, Carving::PatternCarving);
    auto* outline = new Carving(b.get(), 0, Carving::VectorOutline);
    auto* back = new Carving(b.get(), 3, Carving::PatternCarving);
    // Owners are one-based positions in the face's render list: on face 0, 1 is the relief and 2
    // the outline. A relief cell counts only when deeper than T, while an outline cell counts even
    // at depth 0. With nothing found the range stays at min 64, the board's width, and max 0.
    // Depth is cut down to whole units, so 165 sixteenths gives 10. In the last case the back cell
    // pulls the minimum to 2, but its 40 units leave the maximum depth at the front's 3.
    const struct {
        const char* what;
        QList<std::tuple<int, int, int, float, int>> cells; // face, column, row, z, owner
        int xMin, xMax, zMax;
    } cases[] = {
        {"a shallow texture only", {{0, 3, 3, T - 1, 1}, {0, 40, 7, T, 1}}, 64, 0, 0},
        {"a deep relief cell", {{0, 9, 2, 16 * 10 + 5, 1}, {0, 3, 3, T - 1, 1}}, 9, 9, 10},
        {"an outline at depth 0", {{0, 5, 1, 0, 2}}, 5, 5, 0},
        {"the back face widens the range only", {{0, 20, 1, 48, 2}, {3, 2, 1, 16 * 40, 1}}, 2, 20, 3},
    };
    for (const auto& c : cases) {
        renderer.onRender = [&](Board& bd, bool) {
            if (!bd.boardScript())
                return;
            // The hook stands in for the walk, so it has to fill the render lists that the owner
            // numbers refer to.
            bd.renderLists[0] = {relief, outline};
            bd.renderLists[3] = {back};
            for (int f : {0, 3}) {
                FaceGrid& g = bd.grids[f];
                // Both maps are cleared first, or cells from the previous case would still be
                // found by the scan.
                std::fill(g.z.get(), g.z.get() + g.columns() * g.rows(), 0.0f);
                std::fill(g.owner.get(), g.owner.get() + g.columns() * g.rows(), quint16(0));
            }
            for (const auto& [f, col, row, z, owner] : c.cells) {
                FaceGrid& g = bd.grids[f];
                g.z[row * g.columns() + col] = z;
                g.owner[row * g.columns() + col] = quint16(owner);
            }
        };
        QString error;
        LogCapture log;
        EXPECT_EQ(b->compileMulti(error, 4), QList<QByteArray>({"program", "program"})) << c.what;
        EXPECT_EQ(QList<int>({b->compiledXMin, b->compiledXMax, b->compiledMaxZ}),
                  QList<int>({c.xMin, c.xMax, c.zMax}))
            << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("after board face scan min = %1, max = %2, maxZ = %3")
                                     .arg(c.xMin)
                                     .arg(c.xMax)
                                     .arg(c.zMax)))
            << c.what;
    }
    // A multi-quality compile passes no times to the builder; the single compile with a list of
    // times does, as the next test checks.
    EXPECT_EQ(params.times, nullptr);
}

TEST_F(Compile, ABuilderErrorGoesToTheCallerAndOnceToTheLog)
{
    auto b = board();
    renderer.onRender = [](Board&, bool) {};
    builderError = QStringLiteral("Bit too wide");
    // The three ways into a compile, each expected to hand the error back unchanged and log it
    // exactly once.
    const std::function<void(QString&)> compiles[] = {
        [&](QString& e) { b->compile(e, 4); },
        [&](QString& e) { b->compileMulti(e, 4); },
        [&](QString& e) { b->compile(4, QStringLiteral("P"), QUALITY_BEST, {1, 2}, e); },
    };
    for (const auto& run : compiles) {
        QString error;
        LogCapture log;
        run(error);
        EXPECT_EQ(error, QStringLiteral("Bit too wide"));
        EXPECT_EQ(log.lines().filter(QStringLiteral("Script Error: ")).size(), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("Script Error: Bit too wide")));
        EXPECT_EQ(b->boardScript(), nullptr);
    }
    // These are the parameters of the last entry in the list, the compile with an explicit name,
    // quality and times.
    EXPECT_EQ(params.quality, QUALITY_BEST);
    EXPECT_EQ(params.name, QStringLiteral("P"));
    ASSERT_NE(params.times, nullptr);
}

class FontHost : public BoardHost {
public:
    void untrackTask(const OfflineTask*) override {}
    // Refuses one family and accepts the rest, noting each question as family/pattern.
    bool verifyFont(const QFont* font, const QString& pattern) override
    {
        asked.append(font->family() + "/" + pattern);
        return font->family() != QStringLiteral("Missing Family");
    }
    QStringList asked;
};

TEST_F(Compile, AMissingFontFamilyIsAskedOncePerCompile)
{
    auto b = board();
    renderer.onRender = [](Board&, bool) {};
    // Makes a carving on face 0 with a flat 2 by 2 pattern whose body carries a font, which is
    // what the font check looks at.
    auto text = [&](const QString& family, const QString& name) {
        auto* c = new Carving(b.get(), 0, Carving::PatternCarving);
        const float v[4] = {1, 1, 1, 1};
        c->pattern = Pattern(name, 2, 2, v, 1, 0, 0, 2, 4);
        c->pattern.body->font = new QFont(family);
        return c;
    };
    text(QStringLiteral("Missing Family"), QStringLiteral("a"));
    text(QStringLiteral("Missing Family"), QStringLiteral("b"));
    QString error;
    b->compile(error, 4); // no main window: nothing is asked
    FontHost host;
    BoardHost::setInstance(&host);
    b->compile(error, 4);
    // Both patterns use the refused family, and one question covers them.
    EXPECT_EQ(host.asked.size(), 1);
    host.asked.clear();
    for (CarvingNode* n : b->rootList(0)) {
        // The cast holds because this test puts nothing but carvings on face 0.
        auto* c = static_cast<Carving*>(n);
        *c->pattern.body->font = QFont(QStringLiteral("Installed Family"));
    }
    b->compileMulti(error, 4);
    // An accepted family is asked about for each of the two patterns, but not again for the second
    // quality.
    EXPECT_EQ(host.asked.size(), 2);
    // The host is a local, so it is taken out of service before it goes out of scope.
    BoardHost::setInstance(nullptr);
}

} // namespace
