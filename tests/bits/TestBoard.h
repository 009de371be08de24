// A stand-in for the board document in the bits tests: bits only keep board
// pointers and ask for a board's project file through a hook.
#pragma once

#include <QString>

class Board {
public:
    explicit Board(const QString& path = QString()) : projectPath(path) {}
    QString projectPath;
};
