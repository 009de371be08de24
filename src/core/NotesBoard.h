// What the project notes window needs of a project board: its notes text, its
// file path and its undo history. The board document derives from it.
#pragma once

#include <QObject>
#include <QString>

class Undo;

class NotesBoard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NotesBoard() override = default;

    // Empty when the project has no notes.
    virtual QString notes() const = 0;
    virtual void setNotes(const QString& notes) = 0;
    // Empty for a board that was never saved.
    virtual QString filePath() const = 0;
    // May be null.
    virtual Undo* undoHistory() const = 0;
};
