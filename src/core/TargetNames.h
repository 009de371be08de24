// The machines a board can be meant for, by the target name the board and
// its project file carry. Compared whole and case-sensitively everywhere, so
// these texts are part of the project file's meaning and never change.
#pragma once

// The older machine line.
inline constexpr char klmTargetName[] = "K/L/M";
// The newer line's first model.
inline constexpr char tarvishTargetName[] = "Tarvish";
// The newer line's second model.
inline constexpr char tarvish2TargetName[] = "Tarvish2";
