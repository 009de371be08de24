// What the main window's new-project commands reach of the picture-based
// generators: the lithophane maker and its board, the plaque of the
// new-project dialog's picture-carving page and the start of its relief.
// Installed once at start-up.
#pragma once

#include "mainwindow/providers/GeneratorProvider.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

class Board;
class Pattern;
class PictureCarvingDialog;

class GeneratorDialogsProvider : public GeneratorProvider {
public:
    // What the picture relief needs to make and place the plaque's relief.
    struct ReliefJob {
        QPointer<Board> board;
        bool portrait = false; // the picture shows a person
        QImage image;
        QString name;
        // The picture's file, or empty when it was pasted or dropped.
        QString source;
        // Places a finished relief into the plaque as the plaque's own spec
        // asks; false when there was nothing to place or the board is gone.
        std::function<bool(const Pattern& relief)> place;
    };
    using ReliefStarter = std::function<void(QWidget* parent, ReliefJob job)>;

    static void install();
    // The picture relief installs the job's starter; none: nothing starts.
    static void setReliefStarter(ReliefStarter starter);

    // The picture-carving dialog embedded in (or being) `dialog`, or null.
    static PictureCarvingDialog* pictureDialog(QDialog* dialog);
    // The job startPictureRelief hands on.
    static ReliefJob reliefJob(QDialog* dialog, Board* board);

    QDialog* makeLithophaneDialog(QWidget* parent) override;
    Board* takeLithophaneBoard(QDialog* dialog) override;
    Board* buildPictureCarving(QDialog* newProjectDialog) override;
    void startPictureRelief(QDialog* newProjectDialog, Board* board) override;
};
