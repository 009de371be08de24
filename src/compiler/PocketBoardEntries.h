// Hands the board's carving edits the pocket data they build for a carving
// (a pocket like another one, or with a new depth).
#pragma once

namespace PocketBoardEntries {
void install();
}
