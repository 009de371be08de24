// What the shape and tool dialogs add to the main window: its kept cut-out
// and tab dialogs.
#pragma once

namespace ShapesDialogs {

// Registers the dialogs with the window's panel registry; call before the
// main window is built. Repeated calls register once.
void install();

} // namespace ShapesDialogs
