// Stand-ins for views and panels that higher libraries make: the window
// only knows them by class name or by slot.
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

// Records the faces the window shows in the carving list.
class FaceList : public QWidget {
    Q_OBJECT
public:
    QList<int> faces;
public slots:
    void setFace(Board*, int face) { faces.append(face); }
};
