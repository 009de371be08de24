// The progress of an SVG import as the reader sees it: the share of the
// drawing's elements walked, and the user's cancel. The window adapts its
// progress dialog to it.
#pragma once

class SvgImportProgress {
public:
    virtual ~SvgImportProgress() = default;
    // Percent of the import done, 0 to 100; lets pending events run.
    virtual void setValue(int percent) = 0;
    virtual bool wasCanceled() const = 0;
};
