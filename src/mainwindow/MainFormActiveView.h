// The main window's answer to a list's drag out of the side dock: the active
// board view receives the dragged rows. The window makes it and installs it
// while it lives.
#pragma once

#include "library/dialogs/ActiveBoardView.h"

class MainFormShell;

class MainFormActiveView : public ActiveBoardView {
public:
    explicit MainFormActiveView(MainFormShell& window) : m_window(window) {}

    QWidget* activeWin() const override;

private:
    MainFormShell& m_window;
};
