// The main window with one board document in a tab, the stock bits and the
// shape surfaces and dialogs installed: what the window-level tests of the
// shape dialogs share.
#pragma once

#include "DialogRun.h"
#include "MainFormFixture.h"

#include "bits/BitManager.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "editor/BoardEditor.h"
#include "mainwindow/DocumentTabWidget.h"
#include "shapes/ShapeSurfaces.h"
#include "shapes/dialogs/ShapesDialogs.h"
#include "widgets/ViewArea.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

class ShapeWindowTest : public MainFormTest {
protected:
    QTemporaryDir work;
    QString oldCurrent;
    std::unique_ptr<Board> board;
    QPointer<ViewArea> host;
    BoardEditor* view = nullptr;

    void SetUp() override
    {
        MainFormTest::SetUp();
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(HB_STOCK_BITS, work.filePath("hbbits.xml")));
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
        ShapeSurfaces::install();
        ShapesDialogs::install();
    }
    void TearDown() override
    {
        if (m_form && host) {
            m_form->documentTabs().tabWidget()->removeTab(m_form->documentTabs().tabWidget()->indexOf(host));
            m_form->documentTabs().unregisterView(host);
        }
        if (host) {
            view->setBoard(nullptr);
            delete host;
        }
        board.reset();
        MainFormTest::TearDown();
        QDir::setCurrent(oldCurrent);
    }
    // The board (a plain one at 128 units per inch when none is given) in a
    // tab of its own, current.
    void openDocument(MainForm& form, std::unique_ptr<Board> made = {})
    {
        board = made ? std::move(made) : makeBoard(128, 96);
        host = new ViewArea;
        view = new BoardEditor(host, "board");
        host->setChild(view, view);
        view->notOwner = true;
        view->setBoard(board.get());
        form.documentTabs().registerView(host, host, nullptr);
        form.documentTabs().tabWidget()->addTab(host, QStringLiteral("Plank"));
        form.documentTabs().tabWidget()->setCurrentWidget(host);
    }
    // A selected closed rectangle outline.
    Carving* outline(double x, double y, double w, double h)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        c->setSelected(true, false);
        return c;
    }
};
