// The workspace's long operations (auto connect, making the project) reporting into a progress
// window: its range and value follow, and its cancel stops the operation at its next step.
#pragma once

#include "dxf/DxfProgress.h"

#include <QProgressDialog>

class DxfProgressWindow : public DxfProgress {
public:
    explicit DxfProgressWindow(QProgressDialog* window) : _window(window) {}
    void setMaximum(int maximum) override { _window->setMaximum(maximum); }
    void setValue(int value) override { _window->setValue(value); }
    bool wasCanceled() const override { return _window->wasCanceled(); }

private:
    QProgressDialog* _window;
};
