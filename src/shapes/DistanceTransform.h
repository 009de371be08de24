// The exact squared Euclidean distance transform of a byte mask: for every
// cell, the squared distance (in cells) to the nearest target cell. The edge
// profile measures how far each cell lies from its outline with it.
#pragma once

#include <vector>

// What a cell with no target anywhere gets: a finite "very far", so that its
// square root (about 1e9 cells) still reads as a distance.
constexpr double DistanceFar = 1e18;

// mask: width x height bytes, row-major; a zero byte is a target. out is
// resized to width x height and holds dx^2 + dy^2 to the nearest target
// (0 on targets). Width or height below 1 leaves out empty. Runs on any
// thread; several calls may run at once.
void distanceTransform(const unsigned char* mask, int width, int height, std::vector<double>& out);
