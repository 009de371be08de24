// The board's relief slicing handed to the generators' layer slicer: the
// board's "Slice to Layers" and its relief height go through it.
#pragma once

namespace ReliefLayerSlicer {
// Installs the slicer for every board (once; later calls change nothing).
void install();
} // namespace ReliefLayerSlicer
