// What the shape and tool dialogs add to the main window: its kept cut-out
// and tab dialogs, and the operation dialogs it makes per command (the edge
// profile).
#pragma once

namespace ShapesDialogs {

// Registers the dialogs with the window's panel registry and installs the
// operation dialogs; call before the main window is built. Repeated calls
// register once.
void install();

} // namespace ShapesDialogs
