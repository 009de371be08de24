// The board pages of the document tabs: making a page and its view for a
// board, finding the view of a board, and the question before a modified
// board's page closes.
#include "mainwindow/MainForm.h"

#include "mainwindow/DocumentTabWidget.h"
#include "views/BoardWin.h"
#include "widgets/ViewArea.h"

#include "board/Board.h"

#include <QFileInfo>

namespace {

QString pageTitle(const Board* board, const QString& untitled)
{
    const QString path = board->filePath();
    return path.isEmpty() ? untitled : QFileInfo(path).fileName();
}

} // namespace

void MainForm::createWin(Board* board, QImage* picture, bool render)
{
    auto* area = new ViewArea(m_tabWidget);
    m_tabWidget->addTab(area, pageTitle(board, tr("Untitled Board")));
    registerView(area, area, nullptr);
    area->installEventFilter(this);

    auto* view = new BoardWin(area);
    if (picture) {
        board->textureImage = *picture;
        board->hasTexture = true;
    }
    view->setBoard(board);
    area->setChild(view, view);
    view->show();
    m_tabWidget->setCurrentWidget(area);
    windowActivated(area);
    if (render)
        board->render(false, true);
}

BoardWin* MainForm::startCreateBoardWin(Board* board)
{
    auto* area = new ViewArea(m_tabWidget);
    m_tabWidget->addTab(area, pageTitle(board, QString()));
    registerView(area, area, nullptr);
    area->installEventFilter(this);
    auto* view = new BoardWin(area);
    view->setBoard(board);
    area->setChild(view, view);
    return view;
}

void MainForm::finishCreateBoardWin(BoardWin* view)
{
    auto* area = qobject_cast<ViewArea*>(view->parentWidget());
    if (!area)
        return;
    area->show();
    m_tabWidget->setCurrentWidget(area);
    view->show();
    windowActivated(area);
}

void MainForm::setActiveWin(BoardWin* view)
{
    auto* area = view ? qobject_cast<ViewArea*>(view->parentWidget()) : nullptr;
    if (!area)
        return;
    QWidget* page = pageOf(area);
    if (page)
        m_tabWidget->setCurrentWidget(page);
    windowActivated(page);
}

BoardWin* MainForm::winForBoard(Board* board) const
{
    for (QWidget* page : winList()) {
        ViewArea* area = mainHostOf(page);
        auto* view = area ? qobject_cast<BoardWin*>(area->child()) : nullptr;
        if (view && view->board() == board)
            return view;
    }
    return nullptr;
}

QList<QWidget*> MainForm::winList() const
{
    QList<QWidget*> pages;
    for (int i = 0; m_tabWidget && i < m_tabWidget->count(); ++i)
        pages.append(m_tabWidget->widget(i));
    return pages;
}

bool MainForm::promptSave(ViewArea* area)
{
    Q_UNUSED(area);
    return true;
}
