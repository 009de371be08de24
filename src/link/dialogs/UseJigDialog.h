// The compile page that asks whether the board sits in a jig: none, a saved
// jig (its offsets can be adjusted for this run), or a new one that is saved
// under its name when the user goes on.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

class UseJigDialog : public QDialog {
    Q_OBJECT

public:
    enum Choice { NoJig = 1, SelectJig = 2, DefineJig = 3 };

    explicit UseJigDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    // The new jig's name as typed, the chosen saved jig, or empty.
    QString jigName() const;
    // The offset edits read as numbers (0 when not a number).
    double jigWidth1Offset() const;
    double jigWidth2Offset() const;
    double jigLengthOffset() const;
    double jigCornerOffset() const;
    bool useFeelpoint() const;
    bool useManualPlacement() const;
    void setUseFeelpoint(bool on);
    void setUseManualPlacement(bool on);
    // Hides the sacrificial corner panel and shrinks the page to fit.
    void hideSacrificial();

public slots:
    void jigChoicePressed(int id);
    void on_selectJigComboBox_activated(int index);
    void on_nextPushButton_clicked();
    void on_deleteJigPushButton_clicked();
    void on_useManualPlacementCheckBox_stateChanged(int state);
    void on_useFeelpointCheckBox_stateChanged(int state);
    void on_helpPushButton_clicked();

private:
    void _fillJigs();

    QButtonGroup* jigButtonGroup = nullptr;
    QComboBox* selectJigComboBox = nullptr;
    QLineEdit* newJigNameLineEdit = nullptr;
    QLineEdit* lengthOffsetLineEdit = nullptr;
    QLineEdit* width1OffsetLineEdit = nullptr;
    QLineEdit* width2OffsetLineEdit = nullptr;
    QLineEdit* sacrificialWidthLineEdit = nullptr;
    QCheckBox* useFeelpointCheckBox = nullptr;
    QCheckBox* useManualPlacementCheckBox = nullptr;
    QPushButton* deleteJigPushButton = nullptr;
    QFrame* sacrificialFrame = nullptr;
};
