// The editor of the project notes: plain text whose context menu offers the
// spell checker's suggestions for a rejected word.
#pragma once

#include <QPlainTextEdit>

class QMenu;

class NotesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // The context menu for a point of the viewport, suggestions first; the
    // caller owns it.
    QMenu* buildContextMenu(const QPoint& pos);
    // Accepts the word for good and removes its underline everywhere.
    void addToDictionary(const QString& word);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
