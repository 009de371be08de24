// The carving list panel: the list of the active board view's face, with the
// Group, Ungroup and Notes buttons below it. The main window creates it as
// its "Carving List" side tab, tells it which view is active and drives the
// Group and Ungroup buttons from the selection.
#pragma once

#include <QPointer>
#include <QWidget>

class Board;
class BoardWin;
class CarvingNode;
class CarvList;
class QPushButton;

class CarvListWin : public QWidget {
    Q_OBJECT
public:
    explicit CarvListWin(QWidget* parent = nullptr);

    CarvList* list() const { return m_list; }
    QPushButton* groupButton() const { return m_group; }
    QPushButton* ungroupButton() const { return m_ungroup; }
    QPushButton* notesButton() const { return m_notes; }

signals:
    // A double click on a row's name: the main window opens the node's editor.
    void editOperation(CarvingNode* node);

public slots:
    // The active view changed (null: none).
    void setBoardWin(BoardWin* view);
    // Lists a board's face, as the main window's view settings ask.
    void setFace(Board* board, int face);
    void refreshNotesButton();
    void showNotes();

private:
    CarvList* m_list;
    QPushButton* m_group;
    QPushButton* m_ungroup;
    QPushButton* m_notes;
    QPointer<Board> m_board;
};
