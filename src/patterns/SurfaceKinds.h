// The surface kinds a record can name, and how to make each one: the reader
// asks here for the object of a record's type byte, and the profile kinds
// register their makers when their subsystem starts.
#pragma once

class Surface;

class SurfaceKinds {
public:
    // Makes an empty surface of the kind for the type byte (the maker of the
    // sweeps sets the byte as its type).
    using Maker = Surface* (*)(int type);

    // The object for a record's type byte; null when the type is unknown or
    // its kind is not available.
    static Surface* create(int type);
    // Installs (or, with null, removes) the maker of a type 1 to 10.
    static void add(int type, Maker maker);
    static bool isAvailable(int type);
    // Whether the type byte names a kind at all, available or not.
    static bool isKnown(int type);
};
