// The sign questionnaire: five pages that gather what a carved sign should
// say, where it hangs, its artwork and style. It builds nothing yet; Finish
// closes it with the answers.
#pragma once

#include "templates/SignSpec.h"

#include <QWizard>

class BoardWin;
class MainForm;

class SignMakerWizard : public QWizard {
    Q_OBJECT
public:
    enum PageId { TextPage = 0, PlacementPage = 1, ArtworkPage = 2, StylePage = 3, DesignPage = 4 };

    SignMakerWizard(BoardWin* view, MainForm* mainWindow, QWidget* parent = nullptr);

    const SignSpec& spec() const { return m_spec; }

private:
    SignSpec m_spec;
    BoardWin* m_view;
    MainForm* m_mainWindow;
};
