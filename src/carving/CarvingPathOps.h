// What a carving asks of the path operations above the carving tree: a new
// figure offset from its outline, or a simplified copy of it. The path
// operations implement it and install it at start-up; with none installed
// both answer that nothing was made.
#pragma once

class Carving;

class CarvingPathOps {
public:
    virtual ~CarvingPathOps();

    static CarvingPathOps* instance();
    static void setInstance(CarvingPathOps* ops);

    // Each answers whether it added a node to the carving's board.
    virtual bool offsetCarving(Carving* carving, double distance, int cornerStyle) = 0;
    virtual bool simplifyCarving(Carving* carving, double tolerance, double cornerAngle) = 0;
};
