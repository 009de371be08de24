// The live-preview dialogs of "Offset Path" and "Simplify Path": each change
// takes back the dialog's previous try and applies a new one through the main
// window; Cancel takes back the last try, OK keeps it.
#pragma once

#include "geometry/Fillet.h"
#include "widgets/TYKValidatorHelper.h"

#include "ui_PathOffsetDialog.h"

#include <QDialog>
#include <QMap>

class MainForm;
class QDoubleSpinBox;

namespace PathTries {

// Takes back the window's last try before another one or on Cancel. A try
// that recorded no step needs nothing; false when the last try recorded a
// step that can no longer be taken back (something was recorded after it),
// and the dialog must then leave the board alone.
bool takeBack(MainForm* window);
// Before a try: takes back the previous one unless this is the first. When
// that cannot be done the dialog closes with the board left as it is: false.
bool prepare(QDialog* dialog, MainForm* window, bool first);
// OK keeps the last try, Cancel takes it back; either way the dialog closes
// and goes once control returns to the event loop.
void finish(QDialog* dialog, MainForm* window, bool keep);

} // namespace PathTries

class PathOffsetDialog : public QDialog, private Ui_PathOffsetDialog, private TYKValidatorHelper {
    Q_OBJECT

public:
    // Display names of the join styles, in list order.
    static const QMap<TykMath::FilletType, QString> _filletList;

    PathOffsetDialog(QWidget* parent, const char* name, bool modal);

    // Writes the distance through the entry's check and treats it as typed.
    void setDistance(float distance) { _setDistance(distance); }
    void _setDistance(double distance);
    void setFillet(TykMath::FilletType type) { _setFillet(type); }
    void _setFillet(TykMath::FilletType type);
    // The side changes only through Flip.
    void setFlip(bool) {}

    float distance() const { return _distance; }
    bool flipped() const { return _flip; }
    bool isMetric() const { return _metric; }
    TykMath::FilletType fillet() const { return _fillet; }
    // The form's controls, for the window's tests and the journey.
    QLineEdit* distanceEdit() const { return DistanceLineEdit; }
    QComboBox* filletList() const { return FilletComboBox; }
    QPushButton* flipButton() const { return FlipPushButton; }
    QPushButton* okButton() const { return OkPushButton; }
    QPushButton* cancelButton() const { return CancelPushButton; }
    QLabel* unitsLabel() const { return UnitsLabel; }

    // The first try comes with the first showing.
    void setVisible(bool visible) override;

public slots:
    void reject() override;
    void on_DistanceLineEdit_editingFinished();
    void on_FlipPushButton_clicked();
    void on_FilletComboBox_currentIndexChanged(int index);
    void on_HelpPushButton_clicked();
    void on_OkPushButton_clicked();
    void on_CancelPushButton_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes back the previous try and applies the current values; closes
    // without touching the board when the previous try cannot be taken back.
    void retry(bool first);

    float _distance;
    bool _metric = true;
    bool _flip = false;
    TykMath::FilletType _fillet = TykMath::FilletCorner;
    bool _shown = false;
    MainForm* _window = nullptr;
};

class PathSimplifyDialog : public QDialog {
    Q_OBJECT

public:
    explicit PathSimplifyDialog(QWidget* parent);

    // Unless first, takes back the previous try; then applies the recorded
    // tolerance and angle.
    void apply(bool first);

    double tolerance() const { return _tolerance; }
    double angle() const { return _angle; }
    bool isMetric() const { return _metric; }
    QDoubleSpinBox* toleranceBox() const { return _toleranceBox; }
    QDoubleSpinBox* angleBox() const { return _angleBox; }
    QPushButton* okButton() const { return _ok; }
    QPushButton* cancelButton() const { return _cancel; }

    void setVisible(bool visible) override;

public slots:
    void reject() override;
    void valuesChanged();
    void onOk();
    void onHelp();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDoubleSpinBox* _toleranceBox = nullptr;
    QDoubleSpinBox* _angleBox = nullptr;
    double _tolerance;
    double _angle = 40;
    bool _metric = false;
    bool _shown = false;
    MainForm* _window = nullptr;
    QPushButton* _ok = nullptr;
    QPushButton* _cancel = nullptr;
};

namespace PathDialogs {

// Installs the window's maker of both dialogs; repeated calls install once.
void install();

} // namespace PathDialogs
