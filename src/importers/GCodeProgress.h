// The progress of a G-code pass as the passes see it: a share of the file
// read, and the user's cancel. The import adapts its progress dialog to it.
#pragma once

class GCodeProgress {
public:
    virtual ~GCodeProgress() = default;
    // Percent of the file read, 0 to 100; lets pending events run.
    virtual void setValue(int percent) = 0;
    virtual bool wasCanceled() const = 0;
};
