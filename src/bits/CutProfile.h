// The depth profile of a cut along its stretch of outline, in the order of
// the profile dialog's buttons. Shared by the cut itself (in the carving
// tree) and the dialog that chooses it, which both sit above the bits.
#pragma once

struct CutProfile {
    enum Profile : int {
        None = 0,        // constant depth
        MidStraight = 1, // V deepest in the middle, straight flanks
        MidCurved = 2,   // V deepest in the middle, curved flanks
        EndStraight = 3, // V deepest at one end, straight
        EndCurved = 4,   // V deepest at one end, curved
        Leaf = 5,        // leaf: deep between two shallow tips
    };

    // The profiles whose turning point is a second marker on the outline
    // (a mate cut).
    static constexpr bool needsMate(int profile)
    {
        return profile == MidStraight || profile == MidCurved || profile == Leaf;
    }
};
