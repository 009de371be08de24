// What the new-project commands need of the picture-based generators (the
// lithophane maker and the picture carving), which live in a higher layer.
// Until one is installed, those generators make no board.
#pragma once

class Board;
class QDialog;
class QWidget;

class GeneratorProvider {
public:
    virtual ~GeneratorProvider() = default;

    // The installed provider, or null.
    static GeneratorProvider* instance();
    // Installs `provider` (not owned; nullptr removes it).
    static void setInstance(GeneratorProvider* provider);

    // The lithophane maker and the board it made on acceptance (owned by
    // the caller; null when none).
    virtual QDialog* makeLithophaneDialog(QWidget* parent) = 0;
    virtual Board* takeLithophaneBoard(QDialog* dialog) = 0;

    // The plaque board of the new-project dialog's picture-carving page
    // (owned by the caller; null on failure)...
    virtual Board* buildPictureCarving(QDialog* newProjectDialog) = 0;
    // ...and, once its page is shown, the start of its relief from the
    // page's picture.
    virtual void startPictureRelief(QDialog* newProjectDialog, Board* board) = 0;
};
