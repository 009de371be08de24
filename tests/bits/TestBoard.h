// A stand-in for the board document in the bits tests: bits only keep board
// pointers and ask for a board's project file through a hook. Like the real
// board it lets go of its bits when it goes, so that the library keeps no
// pointer to it for the next test.
#pragma once

#include "bits/BitManager.h"

#include <QString>

class Board {
public:
    explicit Board(const QString& path = QString()) : projectPath(path) {}
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    ~Board() { BitManager::getInstance()->deleteBits(this); }
    QString projectPath;
};
