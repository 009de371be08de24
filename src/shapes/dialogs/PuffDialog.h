// The "Puffing Options" dialog: the puff's profile (or None, which takes the
// puff off), its height in the board's unit and its slope angle. It reads a
// carving's puff in and hands out a new puff surface for each carving; it
// never changes a carving itself.
#pragma once

#include "core/TykPtr.h"
#include "ui_PuffDialog.h"

#include <QDialog>

class Carving;
class PuffSurface;
class Surface;

class PuffDialog : public QDialog, public Ui_PuffDialog {
    Q_OBJECT
public:
    // The button id of None: no mode; to the callers it removes the puff.
    static constexpr int NoneId = 4;

    PuffDialog(QWidget* parent, bool metric, const char* title, bool modal, Qt::WindowFlags flags = {});

    // A puff surface's profile, angle and height; anything else leaves the form.
    void setSurface(TykPtrToConst<Surface> surface);
    // A new puff surface of the form's values for the carving, bound to it.
    // From the carving's own puff it is a copy, with its cached map when the
    // profile stays within Flat, Bevel and Curve; so the carving's surface,
    // which its undo step and other carvings may hold, is never changed.
    TykPtr<Surface> surface(Carving* carving) const;
    // The same from given values: profile id, angle (radians) and height (inches).
    static TykPtr<Surface> makeSurface(Carving* carving, int id, double angle, float height);
    double angleRadians() const;
    void disableAngleSlider(bool disable);

    int checkedId() const { return profileButtonGroup->checkedId(); }
    // The form's height in inches (0 when the text is not a number).
    float heightInches() const;

    bool metric = false;

private slots:
    void on_bevelButton_toggled(bool checked);
    void on_buttonHelp_clicked();
    void on_buttonOk_clicked();
    void on_buttonCancel_clicked();
};
