// A page of the slicing wizard whose Next button waits for a condition of
// the wizard's (a model loaded, a size it can carve).
#pragma once

#include <QWizardPage>

#include <functional>

class StlWizardPage : public QWizardPage {
    Q_OBJECT
public:
    explicit StlWizardPage(QWidget* parent = nullptr) : QWizardPage(parent) {}

    // Without a condition the page is complete.
    std::function<bool()> ready;
    bool isComplete() const override { return !ready || ready(); }
    // The condition may have changed: the wizard asks again.
    void refreshComplete() { emit completeChanged(); }
};
