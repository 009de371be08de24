// The progress of a long mesh loop shown in a progress dialog: the dialog's
// range, its value, its Cancel button, and the events that let it be pressed.
#pragma once

#include "mesh/MeshProgress.h"

#include <QElapsedTimer>

class QProgressDialog;

class MeshProgressDialog : public MeshProgress {
public:
    // The dialog is not owned.
    explicit MeshProgressDialog(QProgressDialog* dialog) : m_dialog(dialog) {}

    int maximum() const override;
    int value() const override;
    void setValue(int value) override;
    bool wasCanceled() const override;
    void setMaximum(int maximum) override;

    // Pending events run at most this often: a loop steps about a thousand
    // times whatever the model's size, and each round of events repaints.
    static constexpr int EventIntervalMs = 40;

private:
    QProgressDialog* m_dialog;
    QElapsedTimer m_sinceEvents;
};
