// The colours of diagnostic views.
#include "curves/ColorWheel.h"

float** ColorWheel::s_colors = nullptr;
int ColorWheel::s_numColors = 7;

void ColorWheel::initColors()
{
    if (s_colors)
        return;
    // Lives for the whole process, like the views that read it.
    static float table[7][4] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {0, 1, 1, 1},      {1, 0, 0, 1},
                                {1, 0, 1, 1}, {1, 1, 0, 1}, {1, 0.5f, 0.5f, 1}};
    static float* rows[7] = {table[0], table[1], table[2], table[3], table[4], table[5], table[6]};
    s_colors = rows;
}
