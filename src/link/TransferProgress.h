// What the card writer shows while a transfer runs: a modal progress display
// with an abort button. The link layer has no widgets; the card dialog
// installs a display, and without one transfers run silently.
#pragma once

#include <QString>

class TransferProgress {
public:
    virtual ~TransferProgress() = default;

    // Opens the display with its text and a range of 0 to `maximum`, closing
    // any earlier one. Its abort button calls HidUtil::progressCancel().
    virtual void start(const QString& text, int maximum) = 0;
    virtual void setMaximum(int maximum) = 0;
    // Shows the value and lets pending events run (the abort button among them).
    virtual void setValue(int value) = 0;
    virtual void stop() = 0;

    // The installed display, or null. The caller keeps ownership.
    static TransferProgress* instance();
    static void setInstance(TransferProgress* progress);
};
