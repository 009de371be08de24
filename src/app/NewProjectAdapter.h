// The main window's way into the template dialogs: the new-project window,
// the fence maker, the template gallery and the sign questionnaire, and
// template descriptions.
#pragma once

#include "mainwindow/providers/NewProjectProvider.h"

class NewProjectAdapter : public NewProjectProvider {
public:
    // Installs the one adapter; idempotent.
    static void install();

    QDialog* makeNewProjectDialog(QWidget* parent, NewDialog* first, NewDialog* second) override;
    int acceptedKind(QDialog* dialog) override;
    void copyTiling(QDialog* dialog, Board* board) override;
    QString chosenTemplate(QDialog* dialog, double& widthIn, double& heightIn) override;
    Board* takePageBoard(QDialog* dialog, int kind) override;

    QDialog* makeFenceDialog(QWidget* parent) override;
    Board* takeFenceBoard(QDialog* dialog) override;
    QString templateDescription(const QString& path) override;

    bool offersGallery() const override;
    bool offersSignMaker() const override;
    QDialog* makeGalleryDialog(QWidget* parent) override;
    GalleryChoice galleryChoice(QDialog* dialog) override;
    QDialog* makeSignMaker(MainForm* window, BoardWin* view) override;
};
