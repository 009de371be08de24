// A board for vertex tests: faces of a given size with their fixed centre-line
// points, an undo history, and the modified and refresh flags.
#pragma once

#include "constraints/ConsPoint.h"
#include "constraints/VertexBoard.h"

#include "core/Undo.h"

#include <array>
#include <memory>
#include <vector>

// Builds its state in the constructor: a set of five fixed points per face, placed from one shared
// width and height, and an undo history of its own. Vertices reach these through the VertexBoard
// calls, while tests set or check the public fields behind them directly.
class FakeBoard : public VertexBoard {
public:
    explicit FakeBoard(double width = 1536, double height = 1024, int faces = 1) : w(width), h(height)
    {
        for (int f = 0; f < faces; ++f) {
            std::array<std::unique_ptr<ConsPoint>, 5> p;
            p[Origin] = std::make_unique<ConsPoint>(0, 0, true);
            // With the default 1536 by 1024 this is (768, 0), and the right middle is (1536, 512).
            p[TopCentre] = std::make_unique<ConsPoint>(w / 2, 0, true);
            p[BottomCentre] = std::make_unique<ConsPoint>(w / 2, h, true);
            p[LeftMiddle] = std::make_unique<ConsPoint>(0, h / 2, true);
            p[RightMiddle] = std::make_unique<ConsPoint>(w, h / 2, true);
            points.push_back(std::move(p));
        }
    }

    Undo* undoHistory() const override { return history.get(); }
    float unitsPerInch() const override { return upi; }
    void setModified() override { modified = true; }
    bool refreshSuppressed() const override { return suppressRefresh; }
    double faceWidth(int) const override { return w; }
    double faceHeight(int) const override { return h; }
    // A face outside the constructed range makes at() throw; the second index is unchecked. The
    // board keeps ownership of the point.
    ConsPoint* fixedPoint(int face, FixedPoint which) const override { return points.at(face)[which].get(); }

    double w;
    double h;
    float upi = 128.0f;
    bool modified = false;
    bool suppressRefresh = false;
    std::vector<std::array<std::unique_ptr<ConsPoint>, 5>> points;
    std::unique_ptr<Undo> history = std::make_unique<Undo>(100);
};
