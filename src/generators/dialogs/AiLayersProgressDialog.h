// The window-modal progress of "Find Elements": "Looking at the design...",
// one step per planned element, and "Stop", which the finder notices before
// its next element.
#pragma once

#include "generators/AiLayers.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

class AiLayersProgressDialog : public AiLayersProgress {
public:
    explicit AiLayersProgressDialog(QWidget* parent);
    ~AiLayersProgressDialog() override;

    void setMaximum(int maximum) override;
    void setStep(int value, const QString& label) override;
    bool stopped() const override;
    void finish() override;

    QProgressDialog* dialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog;
};
