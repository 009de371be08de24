// A board with a vector group of two nested squares (A round B), the stock bit
// library, and a main window stand-in that records what the panel asks of it.
#pragma once

#include "compiler/VectorGroupData.h"
#include "compiler/dialogs/VectorGroupHost.h"
#include "compiler/dialogs/VectorGroupWidget.h"
#include "compiler/dialogs/VectorGroupWin.h"

#include "bits/BitManager.h"
#include "bits/dialogs/BitSelect.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingVectorGroup.h"
#include "constraints/Vertex.h"
#include "views/BoardWin.h"

#include "support/NullRenderService.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

// Answers the panel's bit chooser from the test: the bit, depth and pass
// depth to give, and whether OK is pressed; records what it was shown.
class ScriptedBitSelect : public BitSelect {
public:
    // The host owns the script and the choosers only point at it, so what a chooser saw can still
    // be read after it has gone. The -1 defaults let a test tell "never shown" from a real
    // operation or depth.
    struct Script {
        int answer = 0;
        Bit* bit = nullptr;
        double depth = 0;
        double maxPassDepth = 0;
        bool cleanPass = false;
        // Seen by the chooser.
        Bit* shownBit = nullptr;
        int shownOperation = -1;
        double shownDepth = -1;
        // A text no field would hold, so that a blank field read during exec() differs from a
        // reader that never ran.
        QString depthFieldWhileOpen = QStringLiteral("<unset>");
        std::function<QString()> readDepthField;
        int runs = 0;
    };
    explicit ScriptedBitSelect(Script* s) : script(s) {}
    Bit* bit() override { return chosen; }
    // Also makes the shown bit the chosen one, so after a cancelled exec() bit() still returns
    // what the panel passed in.
    void setBit(Bit* b, BitOperation op) override
    {
        script->shownBit = b;
        script->shownOperation = op;
        chosen = b;
    }
    void disableDepth() override {}
    double depth() const override { return script->depth; }
    void setDepth(double d) override { script->shownDepth = d; }
    void disableMaxPassDepth() override {}
    double maxPassDepth() const override { return script->maxPassDepth; }
    void setMaxPassDepth(double) override {}
    void disableInset() override {}
    double inset() const override { return 0; }
    void setInset(double) override {}
    void disableCleanPass() override {}
    bool cleanPass() const override { return script->cleanPass; }
    void setCleanPass(bool) override {}
    void disableSettings() override {}
    // Returns at once without an event loop. The depth field is read before the answer is given,
    // which catches the panel's state while the chooser is up. Only answer 1 swaps in the scripted
    // bit, and that bit may be null for "no bit".
    int exec() override
    {
        ++script->runs;
        if (script->readDepthField)
            script->depthFieldWhileOpen = script->readDepthField();
        if (script->answer == 1)
            chosen = script->bit;
        return script->answer;
    }

private:
    Script* script;
    Bit* chosen = nullptr;
};

// Registers itself as the host on construction and leaves none behind on destruction. Calls are
// logged in order, so a test can clear the log and then check what one action caused.
class RecordingHost : public VectorGroupHost {
public:
    RecordingHost() { setInstance(this); }
    ~RecordingHost() override { setInstance(nullptr); }

    QWidget* mainWindow() const override { return nullptr; }
    BoardWin* activeWin() const override { return active; }
    void setActiveWin(BoardWin* view) override
    {
        calls << QStringLiteral("setActiveWin");
        active = view;
    }
    // The parameter hides the member of the same name, hence this->tool.
    void setTool(int tool) override
    {
        calls << QStringLiteral("setTool %1").arg(tool);
        this->tool = tool;
    }
    void hideWindow(QWidget* widget) override
    {
        calls << QStringLiteral("hideWindow");
        central = widget;
    }
    void showWindow() override
    {
        calls << QStringLiteral("showWindow");
        central = nullptr;
    }
    // Returns the state from before the call, which the caller needs to decide whether to show the
    // list again later.
    bool hideCarvList() override
    {
        calls << QStringLiteral("hideCarvList");
        const bool was = carvListShown;
        carvListShown = false;
        return was;
    }
    void showCarvList(bool shown) override
    {
        calls << QStringLiteral("showCarvList %1").arg(shown);
        carvListShown = shown;
    }
    void saveBoardWinOptions() override { calls << QStringLiteral("saveBoardWinOptions"); }
    void setBoardWinOptions() override { calls << QStringLiteral("setBoardWinOptions"); }
    void updateActions() override { calls << QStringLiteral("updateActions"); }
    void setUndoState(Undo*) override {}
    void checkNoTexture() override { calls << QStringLiteral("checkNoTexture"); }
    void setSurrogate(BoardWin* view, BoardWin* s) override
    {
        calls << QStringLiteral("setSurrogate");
        surrogateOf = view;
        surrogate = s;
    }
    // A new chooser for each call, but they share one script, so runs counts across choosers and
    // answers stay set until the test changes them.
    BitSelect* createBitSelect(Board*, int, QWidget*, const QString&) override
    {
        return new ScriptedBitSelect(&chooser);
    }

    BoardWin* active = nullptr;
    BoardWin* surrogate = nullptr;
    BoardWin* surrogateOf = nullptr;
    QWidget* central = nullptr;
    bool carvListShown = true;
    // Starts at a value other than 0, so that the panel's setTool(0) is visible and a refused
    // opening can be seen to leave it alone.
    int tool = 5;
    QStringList calls;
    ScriptedBitSelect::Script chooser;
};

using Polyline = QList<TykMath::Point2d>;

// Takes a corner and a size, not two corners: square(40, 40, 30, 30) gives (40,40), (70,40),
// (70,70), (40,70).
inline Polyline square(double x, double y, double w, double h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// Sets up A from 10 to 110 and B from 40 to 70 on both axes, so a point such as (55,55) lies in B
// and (20,20) lies in A alone. The group's data has its regions decided before a test starts.
class VectorGroupPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), work.filePath(QStringLiteral("hbbits.xml"))));
        // The current directory moves to the temporary one, with the bit file already in it,
        // before the library is reloaded by revert().
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
        BoardRenderService::setInstance(&renderService);
        VectorGroupData::install();
        board = new Board(128, 2000, 1000, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false);
        active = std::make_unique<BoardWin>(nullptr, "active");
        // TearDown deletes the board itself, so the view must not do so as well.
        active->notOwner = true;
        active->setBoard(board);
        host.active = active.get();
        a = outline(square(10, 10, 100, 100));
        b = outline(square(40, 40, 30, 30));
        group = new CarvingVectorGroup(board, 0, nullptr);
        ASSERT_TRUE(group->init({a, b}));
        // As the first showing does: the tool mode picks the regions.
        for (unsigned short id : data().regions.keys())
            data().applyToolModeToRegion(id);
        // The tests read these flags as signs of a later edit; changes made by the setup must not
        // count.
        data().changed = false;
        group->changed = false;
    }
    // Goes from user to used: the panel first, then the view, then the board both refer to. The
    // shared hooks are cleared last, since they are static and would reach into the next test.
    // Deleting a null panel after settle() does nothing.
    void TearDown() override
    {
        delete panel;
        panel = nullptr;
        active.reset();
        delete board;
        CarvingVectorGroupData::setMaker(nullptr);
        CarvingVectorGroupData::setLoader(nullptr);
        BoardRenderService::setInstance(nullptr);
        // Must happen before the members are destroyed, because the QTemporaryDir then removes the
        // directory that is still current here.
        QDir::setCurrent(oldCurrent);
    }

    // Looks the data up again on each call. After OK has swapped the group's pointer this returns
    // the new data, so a test that needs the old object must keep its pointer beforehand. The cast
    // relies on VectorGroupData::install() having run before the group was made.
    VectorGroupData& data() { return *static_cast<VectorGroupData*>(group->vectorGroupData); }

    // The vertices are added and the outline closed before updateVertices(), so that it works on
    // the finished shape.
    Carving* outline(const Polyline& corners)
    {
        auto* c = new Carving(board, 0, Carving::VectorOutline);
        for (const TykMath::Point2d& p : corners) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x, p.y);
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = true;
        c->updateVertices(false);
        return c;
    }

    // Stores the result even when it is null, so a test has to assert on it before using panel. A
    // copy passed in is handed over to the panel.
    VectorGroupWidget* open(VectorGroupData* copy = nullptr)
    {
        panel = VectorGroupWidget::open(group, copy, nullptr);
        return panel;
    }
    // OK and Cancel delete the panel later; this runs that deletion now.
    void settle()
    {
        // The guard turns null when the panel is really destroyed. The member is cleared first, so
        // TearDown cannot delete the panel a second time.
        QPointer<VectorGroupWidget> watch(panel);
        panel = nullptr;
        // Deferred deletions have to be asked for by type here; a plain sendPostedEvents() outside
        // an event loop leaves them waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(watch.isNull());
    }

    QTemporaryDir work;
    QString oldCurrent;
    NullRenderService renderService;
    RecordingHost host;
    Board* board = nullptr;
    std::unique_ptr<BoardWin> active;
    Carving* a = nullptr;
    Carving* b = nullptr;
    CarvingVectorGroup* group = nullptr;
    VectorGroupWidget* panel = nullptr;
};
