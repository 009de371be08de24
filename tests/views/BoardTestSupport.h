// The fakes the board view tests share: a main window that answers the view's
// questions, a board view with its protected parts reachable, and a plain board.
#pragma once

#include "views/BoardWin.h"
#include "views/ViewHost.h"

#include "board/Board.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>

class FakeHost : public ViewHost {
public:
    FakeHost() { setInstance(this); }
    ~FakeHost() override { setInstance(nullptr); }

    bool isMainWindow(const QWidget*) const override { return mainWindow; }
    int currentTool() const override { return tool; }
    bool viewLabelsChecked() const override { return labels; }
    void setStatus(const QString& text) override { status = text; }
    void clearStatus() override { status = QStringLiteral("<cleared>"); }
    void showCarvingInfo(Board*) override { ++carvingInfos; }
    void clearCarvingInfo() override { ++emptyInfos; }
    void updateActions() override {}
    void trackTask(OfflineTask* task) override
    {
        tracked = task;
        if (onTrack)
            onTrack(task);
    }
    void untrackTask(OfflineTask* task) override
    {
        if (onUntrack)
            onUntrack(task);
        untracked = task;
    }

    bool mainWindow = true;
    int tool = 0;
    bool labels = false;
    QString status;
    int carvingInfos = 0;
    int emptyInfos = 0;
    OfflineTask* tracked = nullptr;
    OfflineTask* untracked = nullptr;
    std::function<void(OfflineTask*)> onTrack, onUntrack;
};

class TestBoardWin : public BoardWin {
public:
    TestBoardWin() : BoardWin(nullptr, "board") {}
    // With a hook set, a pass draws only what the hook draws.
    std::function<void(TestBoardWin&)> hook;
    bool drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted) override
    {
        if (!hook)
            return BoardWin::drawScene(stepX, stepY, interruptible, labelsWanted);
        if (labelsWanted)
            *labelsWanted = true;
        hook(*this);
        return true;
    }
    using GLWin::freeSurfacePictures;
    using GLWin::m_arcBall;
    using GLWin::m_inputPending;
    using GLWin::m_height;
    using GLWin::m_pickModelview;
    using GLWin::m_projection;
    using GLWin::m_recordPicks;
    using GLWin::m_textureEnabled;
    using GLWin::m_viewport;
    using GLWin::m_viewScale;
    using GLWin::m_width;
    using GLWin::preparePass;

    bool showAt(int w, int h)
    {
        resize(w, h);
        show();
        if (!QTest::qWaitForWindowExposed(this))
            return false;
        QElapsedTimer t;
        t.start();
        while (viewWidth() != w && t.elapsed() < 5000)
            QCoreApplication::processEvents();
        return viewWidth() == w && viewHeight() == h;
    }
    // Two full passes (the second sees the faces the first found visible).
    void pass()
    {
        setGoodStepSize(1);
        for (int i = 0; i < 2; ++i)
            renderPixmap(0, 0);
    }
    QPoint centre() { return {viewWidth() / 2, viewHeight() / 2}; }
};

// A 12 x 8 inch board at 128 units per inch, 3/4 inch thick, flat at depth 0.
inline Board* makeBoard(int width = 12 * 128, int height = 8 * 128, Board::MeasureSystem system = Board::Inches,
                 int upm = 128)
{
    auto* board = new Board(upm, width, height, 96, system, QStringLiteral("Plank"), false, false, false, false);
    board->fullResPreview = 1;
    return board;
}

