// The carving list panel and its buttons.
#include "editor/CarvListWin.h"
#include "editor/CarvList.h"

#include "board/Board.h"
#include "carving/CarvingNode.h"
#include "views/BoardWin.h"
#include "widgets/NotesDialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CarvListWin::CarvListWin(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CarvListWin"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new CarvList(this);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_group = new QPushButton(tr("Group"), this);
    m_ungroup = new QPushButton(tr("Ungroup"), this);
    m_notes = new QPushButton(tr("Notes"), this);
    // All three buttons start disabled. Notes is switched on by refreshNotesButton once there is a
    // board; no click handler for Group or Ungroup is connected in this class.
    m_group->setEnabled(false);
    m_ungroup->setEnabled(false);
    m_notes->setEnabled(false);
    m_notes->setToolTip(tr("Notes kept with this project"));
    buttons->addWidget(m_group, 1);
    buttons->addWidget(m_ungroup, 1);
    buttons->addWidget(m_notes, 1);
    layout->addLayout(buttons);
    connect(m_notes, &QPushButton::clicked, this, &CarvListWin::showNotes);
    // Passes the list's signal straight on, so listeners need to know only the panel.
    connect(m_list, &CarvList::editOperation, this, &CarvListWin::editOperation);
}

void CarvListWin::setBoardWin(BoardWin* view)
{
    // Set before refreshNotesButton, which reads it. The QPointer turns null by itself if the
    // board is deleted while still shown here.
    m_board = view ? view->board() : nullptr;
    refreshNotesButton();
    m_list->setBoardWin(view);
}

void CarvListWin::setFace(Board* board, int face)
{
    m_list->setFace(board, face);
}

void CarvListWin::refreshNotesButton()
{
    m_notes->setEnabled(!m_board.isNull());
    // The board is tested first, so with none the label falls back to plain "Notes" in normal
    // weight.
    const bool hasNotes = m_board && !m_board->notes().isEmpty();
    m_notes->setText(hasNotes ? tr("Notes *") : tr("Notes"));
    QFont font = m_notes->font();
    font.setWeight(hasNotes ? QFont::Bold : QFont::Normal);
    m_notes->setFont(font);
}

void CarvListWin::showNotes()
{
    if (!m_board)
        return;
    // Showing the notes again may return a dialog that is already connected; the unique connection
    // keeps one change from refreshing the button twice. A null dialog connects nothing.
    if (NotesDialog* dialog = NotesDialog::showFor(m_board, window()))
        connect(dialog, &NotesDialog::notesChanged, this, &CarvListWin::refreshNotesButton, Qt::UniqueConnection);
}
