// How thoroughly a change is solved: 0 commits without solving, 1 is the
// narrow search of a drag, any other value the wide search of typed values.
#pragma once

enum SolveType : int {
    SolveCommit = 0,
    SolveInteractive = 1,
    SolveThorough = 2,
};
