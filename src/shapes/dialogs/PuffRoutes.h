// The routes to the puff: the board's Puff step (the dialog on the selected
// carvings) and the editor's text raster styles Beveled and Rounded, which
// puff a text through the editor's PuffSurfaces.
#pragma once

namespace PuffRoutes {

// Installs the board's puff dialog and the editor's puff surfaces; idempotent.
void install();

} // namespace PuffRoutes
