// The progress of a long mesh loop as the loops see it: the estimate's
// maximum, the current value, and the user's cancel. The import dialogs
// adapt a progress dialog to it; tests use a fake.
#pragma once

class MeshProgress {
public:
    virtual ~MeshProgress() = default;
    virtual int maximum() const = 0;
    virtual int value() const = 0;
    // Shows the value and lets pending events run (so a cancel can arrive);
    // a value outside 0 .. maximum is ignored, as a progress dialog does.
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() const = 0;
    // A new maximum, for loops that know their own range (the relief-to-mesh
    // conversion); a progress with a fixed range keeps its own.
    virtual void setMaximum(int) {}
};
