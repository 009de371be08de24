// A test fixture for editing, dragging and joining figures: a board of one
// face and carvings with working list edits, leaving nothing behind.
#pragma once

#include "ConsFixture.h"
#include "EditCarving.h"

#include <memory>
#include <vector>

class EditFixture : public ConsFixture {
protected:
    void TearDown() override
    {
        carvings.clear();
        board.reset();
        ConsFixture::TearDown();
    }
    EditCarving* newCarving(int type = VertexCarving::DrawnFigure)
    {
        carvings.push_back(std::make_unique<EditCarving>(board.get(), type));
        return carvings.back().get();
    }
    // An open figure through the given points, in list order.
    EditCarving* figure(std::initializer_list<std::pair<double, double>> points)
    {
        EditCarving* c = newCarving();
        for (const auto& p : points)
            c->add(p.first, p.second);
        return c;
    }
    Undo* history() { return board->undoHistory(); }
    int events() const { return static_cast<int>(board->undoHistory()->events.size()); }

    std::unique_ptr<FakeBoard> board = std::make_unique<FakeBoard>();
    std::vector<std::unique_ptr<EditCarving>> carvings;
};
