// What the plaque builder needs of the edge-profile surfaces, which live in a
// library above this one: a new surface for a profile around a carving's
// line. The surfaces' library implements it and installs it at start-up.
#pragma once

class Surface;

class EdgeProfileMaker {
public:
    // Where the profile runs from the line.
    enum SideEnum { InsideTheLine = 0, OutsideTheLine = 1 };

    virtual ~EdgeProfileMaker() = default;
    // A new surface the caller owns, or null; profile is a
    // PictureCarving::Profile value, the lengths are inches.
    virtual Surface* makeEdgeProfile(int profile, SideEnum side, double depthIn, double widthIn,
                                     double clearIn, double insetIn) = 0;

    // Null until one is installed.
    static EdgeProfileMaker* instance();
    static void setInstance(EdgeProfileMaker* maker);
};
