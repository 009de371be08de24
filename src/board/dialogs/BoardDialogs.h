// The board's dialogs library: installs the message boxes the board shows
// itself (BoardMessages). The program calls install() once at start-up.
#pragma once

namespace BoardDialogs {
void install();
}
