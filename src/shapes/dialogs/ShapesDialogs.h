// What the shape and tool dialogs add to the main window: its kept cut-out
// and tab dialogs and its tilt window, the path offset and simplify dialogs,
// the operation dialogs it makes per command (edge profile,
// drill, keyhole), the editor's drill and mortise dialogs and the
// pocket-region dialog.
#pragma once

namespace ShapesDialogs {

// Registers the dialogs with the window's panel registry and installs the
// operation dialogs; call before the main window is built. Repeated calls
// register once.
void install();

} // namespace ShapesDialogs
