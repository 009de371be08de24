// A model wrapped round its axis opens as a rotary board in a new tab of the
// window the program installs for the mesh operations.
#include "app/MeshDocumentAdapter.h"
#include "mainwindow/CompileController.h"
#include "board/Board.h"
#include "core/TykSettings.h"
#include "mainwindow/DocumentTabWidget.h"
#include "mainwindow/DocumentTabsController.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ScriptedPrompts.h"
#include "mainwindow/PanelRegistry.h"
#include "mesh/StlShape.h"
#include "views/BoardWin.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

TEST(MeshDocument, ARotaryProjectOpensInANewTab)
{
    TykSettings().clear();
    PanelRegistry::clear();
    auto form = std::make_unique<MainForm>(false);
    MeshDocumentAdapter adapter(form.get());
    // The host is a process-wide pointer to this stack object, so it has to be cleared before the
    // test returns.
    MeshDocumentHost::setInstance(&adapter);

    // A dowel 2 in long and 1 in round, its side facing out.
    StlShape dowel;
    const int n = 48;
    // A point at distance 1 from the Y axis: phi 0 gives z = -1, and a quarter turn gives x = -1.
    const auto at = [](double phi, double y) { return Point3d<double>(-std::sin(phi), y, -std::cos(phi)); };
    for (int i = 0; i < n; ++i) {
        // Each strip spans 7.5 degrees from a to b. Its flat normal is taken at the middle m, so
        // strip 0 uses 3.75 degrees.
        const double a = 2 * std::numbers::pi * i / n, b = 2 * std::numbers::pi * (i + 1) / n, m = (a + b) / 2;
        StlFile::Facet f;
        f.normal = Point3d<double>(-std::sin(m), 0, -std::cos(m));
        f.vertex[0] = at(a, 0);
        f.vertex[1] = at(b, 0);
        f.vertex[2] = at(b, 2);
        dowel.append(f);
        // vertex[0] stays at(a, 0), so both triangles share the diagonal to at(b, 2) and wind the
        // same way, matching the outward normal.
        f.vertex[1] = at(b, 2);
        f.vertex[2] = at(a, 2);
        dowel.append(f);
    }
    dowel.updateExtents();
    dowel.name = QStringLiteral("Dowel");

    // Counted beforehand, so the check holds whatever tabs a new form starts with.
    const int pages = form->documentTabs().tabWidget()->count();
    dowel.makeRotaryProject(1, 0, 0, 0, nullptr);
    EXPECT_EQ(form->documentTabs().tabWidget()->count(), pages + 1);
    BoardWin* view = form->activeWin();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->board(), nullptr);
    EXPECT_TRUE(view->board()->rotary);
    EXPECT_EQ(view->board()->name(), QStringLiteral("Dowel"));
    EXPECT_EQ(view->board()->rootList(Board::Face0).size(), 1);
    MeshDocumentHost::setInstance(nullptr);
    form.reset();
    PanelRegistry::clear();
}

TEST(MeshDocument, ABoardHandedToCompileReachesTheWindowsCompileCommand)
{
    TykSettings().clear();
    PanelRegistry::clear();
    auto form = std::make_unique<MainForm>(false);
    MeshDocumentAdapter adapter(form.get());
    ScriptedPrompts prompts;
    Board board(128, 1536, 352, 211, Board::Inches, QStringLiteral("Dragster"), true, false, false, false);
    // Called directly on the adapter, with no host installed. The board lives on the stack, so
    // nothing behind this call may delete it or keep it in a tab.
    adapter.compileBoard(&board);
    // A blank board: the compile command says so, and the board stays the caller's.
    EXPECT_FALSE(prompts.asked.isEmpty());
    // A null here shows the controller holds no pointer to the local board once the command has
    // returned.
    EXPECT_EQ(form->compiling().compileBoard(), nullptr) << "the command is over";
    EXPECT_EQ(board.name(), QStringLiteral("Dragster"));
    form.reset();
    PanelRegistry::clear();
}
