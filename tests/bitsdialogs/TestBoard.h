// A stand-in for the board document: the bit dialogs only ask a board for its
// measure system, machine, project file and undo history. Like the real board
// it lets go of its bits when it goes: the project bits a test saved for it
// must not stay in the library for the next test.
#pragma once

#include "bits/BitManager.h"
#include "bits/BoardBitInfo.h"
#include "core/Undo.h"

#include <QString>

class Board {
public:
    explicit Board(const QString& target = QStringLiteral("Tarvish"), bool metricBoard = false)
        : machineTarget(target), metric(metricBoard)
    {}
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    ~Board() { BitManager::getInstance()->deleteBits(this); }
    QString machineTarget;
    bool metric = false;
    QString projectPath;
    Undo undo{20};
};

class TestBoardInfo : public BoardBitInfo {
public:
    bool isMetric(const Board* board) const override { return board->metric; }
    QString machineTargetName(const Board* board) const override { return board->machineTarget; }
    QString projectPath(const Board* board) const override { return board->projectPath; }
    Undo* undoHistory(Board* board) const override { return &board->undo; }
};
