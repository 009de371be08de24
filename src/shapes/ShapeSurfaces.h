// Registers the profile surfaces with the surface kinds, so that records of
// types 3 (extrude), 4 (revolve), 5 and 6 (the sweeps), 8 (the two-rail
// sweep), 7 (the puff) and 10 (the edge profile) are read as their kinds. Start-up calls it before any file is read.
#pragma once

namespace ShapeSurfaces {

// Idempotent.
void install();

} // namespace ShapeSurfaces
