// The window in which the user keeps the notes of one project board: the
// wood, the bits, what to change next time. At most one per board.
#pragma once

#include <QDialog>
#include <QPointer>

class NotesBoard;
class NotesEdit;
class QLabel;

class NotesDialog : public QDialog {
    Q_OBJECT
public:
    NotesDialog(NotesBoard* board, QWidget* parent);
    ~NotesDialog() override;

    // Shows the board's notes window, creating it when needed; null for a
    // null board.
    static NotesDialog* showFor(NotesBoard* board, QWidget* parent);

    QString titleFor() const;
    NotesEdit* editor() const { return m_editor; }
    QLabel* notice() const { return m_notice; }

signals:
    void notesChanged(bool hasNotes);

public slots:
    void textEdited();

private:
    QPointer<NotesBoard> m_board;
    NotesBoard* m_key; // the map entry, valid after the board is gone
    NotesEdit* m_editor;
    QLabel* m_notice;
};
