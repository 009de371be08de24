// Places the compile pages, the card dialog and the DXF machine dialog in
// the middle of the screen their parent window is on.
#pragma once

class QDialog;
class QSize;

// Gives the dialog `size`, centred in the available area of the screen that
// shows its parent's window (the primary screen without a parent, a parent
// window or its screen); with no screen at all nothing happens.
void centreOnParentScreen(QDialog* dialog, const QSize& size);
