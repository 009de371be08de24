// The seven colours that diagnostic views cycle through, one per drawn list.
#pragma once

class ColorWheel {
public:
    // Fills the table once; later calls keep it.
    static void initColors();

    static float** s_colors;
    static int s_numColors;
};
