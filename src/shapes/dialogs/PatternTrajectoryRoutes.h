// The board's route to the pattern-along-a-path editor: Carving > Pattern
// Tools > "Pattern Along Path" and a double click on a carving with patterns
// along its path open the panel on that carving.
#pragma once

namespace PatternTrajectoryRoutes {

// Installs the board's trajectory editor; idempotent.
void install();

} // namespace PatternTrajectoryRoutes
