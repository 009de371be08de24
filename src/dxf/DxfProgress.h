// What the workspace's long operations (auto-connect, board generation) report as they go; the
// workspace dialog shows it in a progress dialog whose cancel stops the operation at its next
// step. The model stays free of widgets: the dialog hands in an adapter.
#pragma once

class DxfProgress {
public:
    virtual ~DxfProgress() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual bool wasCanceled() const = 0;
};
