// Stand-ins for views and panels that higher libraries make: the window
// knows the one by its class name, the other through the signal its
// factory connects.
#pragma once

#include "views/BoardWin.h"

#include <QList>
#include <QWidget>

class Board;

// The profile editor's view as the settings see it: a board view of that class.
class ProfileEditWin : public BoardWin {
    Q_OBJECT
public:
    using BoardWin::BoardWin;
};

// Counts the SVG library's tints after a theme change.
class ThemedPanel : public QWidget {
    Q_OBJECT
public:
    int retints = 0;
public slots:
    void retintForTheme() { ++retints; }
};
