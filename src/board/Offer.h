// One property of the carving-information record: whether the selection
// offers it (the control or command fits), whether it is set (when applying:
// change it; in a summary: the contributing nodes share the value) and the
// value. A command has no value; a switch also knows when its nodes differ.
#pragma once

template <class T> struct Offer;

template <> struct Offer<void> {
    bool offered = false;
    bool set = false;
};

// Every property is also an Offer<void>, so that a table can list the flags
// of properties of any type.
template <class T> struct Offer : Offer<void> {
    T value {};

    // An edit that changes the property to the value.
    void setTo(const T& to)
    {
        set = true;
        value = to;
    }
};

// The summary marks a switch the selection does not share as mixed (and
// set, showing the box partly checked).
template <class T> struct MixedOffer : Offer<T> {
    bool mixed = false;
};
