// The board's route to the envelope editor: Carving > Warp > "Warp Tool"
// opens the panel on the first selected carving.
#pragma once

namespace EnvelopeRoutes {

// Installs the board's envelope editor; idempotent.
void install();

} // namespace EnvelopeRoutes
