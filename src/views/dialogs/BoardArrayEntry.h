// Hands the board's array-copies edit the "Copy Array" dialog.
#pragma once

namespace BoardArrayEntry {
void install();
}
