// One pocket's flat floor as conforming vectors see it: the rows its outline
// spans on its face, the floor's depth, and for each row the x positions
// where the outline crosses it, ascending. The renderer builds the board's
// list of them before the vector work of a face.
#pragma once

#include <vector>

struct PocketFloor {
    int face = 0;
    // Board units of the face; crossings[y - firstRow] holds row y.
    int firstRow = 0;
    int lastRow = -1;
    // Sixteenths of a board unit.
    double z = 0;
    std::vector<std::vector<float>> crossings;
};
