// The cut settings both bit choosers show below their bits: depth, pass depth,
// inset and the cleaning pass, on the controls of the chooser's own form.
// Lengths pass in inches both ways; the chooser says how it shows them.
#pragma once

#include "bits/dialogs/BitSelect.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;

class BitCutFields : public BitSelect {
public:
    void disableDepth() override;
    double depth() const override;
    void setDepth(double depth) override;
    void disableMaxPassDepth() override;
    double maxPassDepth() const override;
    void setMaxPassDepth(double depth) override;
    void disableInset() override;
    double inset() const override;
    void setInset(double inset) override;
    void disableCleanPass() override;
    bool cleanPass() const override;
    void setCleanPass(bool on) override;
    void disableSettings() override;

protected:
    // The form's controls, set once its widgets are built.
    void setCutFields(QLineEdit* depth, QLineEdit* passDepth, QLineEdit* inset, QCheckBox* cleanPass,
                      QGroupBox* settings);
    // A length in inches as the chooser shows it, and back; inches by default.
    virtual double shownLength(double inches) const { return inches; }
    virtual double storedLength(double shown) const { return shown; }

    // Set once the settings are hidden for the rest of the chooser's life.
    bool _settingsDisabled = false;

private:
    QLineEdit* _depth = nullptr;
    QLineEdit* _passDepth = nullptr;
    QLineEdit* _inset = nullptr;
    QCheckBox* _cleanPass = nullptr;
    QGroupBox* _settings = nullptr;
};
