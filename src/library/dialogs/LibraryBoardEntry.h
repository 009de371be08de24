// Hands the board's make-pattern edit the pattern library's save dialog.
#pragma once

namespace LibraryBoardEntry {
void install();
}
