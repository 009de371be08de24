// The "Tilt" tool window: tilts the selected carvings' relief side to side
// and top to bottom, in fifths of a degree, and chooses whether the tilt
// clips the bottom. Every change is sent at once, so the board re-renders
// while a slider is dragged.
#pragma once

#include "mainwindow/OperationDialogs.h"

#include "ui_VCarvTiltDialog.h"

#include <QDialog>

class QLineEdit;

class VCarvTiltDialog : public QDialog, public Ui_VCarvTiltDialog {
    Q_OBJECT
public:
    explicit VCarvTiltDialog(QWidget* parent = nullptr) : QDialog(parent) { setupUi(this); }
};

class CarvTiltDialog : public VCarvTiltDialog, public CarvTiltDialogIF {
    Q_OBJECT
public:
    explicit CarvTiltDialog(QWidget* parent = nullptr);

    // Takes the selection's values; emissions while doing so apply nothing,
    // since the window ignores sends while it refreshes its controls.
    void init(int hTilt, int vTilt, bool fallThrough) override;
    int hTilt() const override { return _hTilt; }
    int vTilt() const override { return _vTilt; }
    bool maskFallThrough() const override { return _fallThrough; }

    // The field's text as a decimal whole number (0 when it is none or does
    // not fit in 32 bits), clamped to the sliders' range.
    int valueAsInt(QLineEdit* field) const;

signals:
    void tiltChanged();
    void aboutToClose();

public slots:
    void hSliderChanged(int value);
    void vSliderChanged(int value);
    void tiltMaskChanged();
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way out (Close, Escape, the window's close)
    // ends here and announces it, so that the window's tool goes back to the
    // pointer and the view stops drawing the tilt.
    void done(int result) override;

private:
    // Reads a typed value into its tilt and slider, then emits.
    void commit(QLineEdit* field);

    int _hTilt = 0;
    int _vTilt = 0;
    bool _fallThrough = false;
};
