// A test fixture with a board of one face and a drawn figure on it, leaving no
// constraint or free-standing variable behind.
#pragma once

#include "ConsFixture.h"
#include "FakeCarving.h"

#include <memory>

class VertexFixture : public ConsFixture {
protected:
    void TearDown() override
    {
        carvings.clear();
        board.reset();
        ConsFixture::TearDown();
    }
    FakeCarving* newCarving(int type = VertexCarving::DrawnFigure)
    {
        carvings.push_back(std::make_unique<FakeCarving>(board.get(), type));
        return carvings.back().get();
    }
    Undo* history() { return board->undoHistory(); }

    std::unique_ptr<FakeBoard> board = std::make_unique<FakeBoard>();
    std::vector<std::unique_ptr<FakeCarving>> carvings;
};
