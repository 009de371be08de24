// The card writer's transfer display: a modal progress dialog titled
// "Working..." with an "Abort" button that stops a running file write.
#pragma once

#include "link/TransferProgress.h"

#include <QPointer>

class QProgressDialog;

class TransferProgressDialog final : public TransferProgress {
public:
    TransferProgressDialog() = default;
    ~TransferProgressDialog() override;

    void start(const QString& text, int maximum) override;
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    void stop() override;

    // The open dialog, or null.
    QProgressDialog* dialog() const { return progress; }

private:
    QPointer<QProgressDialog> progress;
};
