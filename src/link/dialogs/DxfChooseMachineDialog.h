// Asks for which machine line the boards of a DXF workspace are generated.
// The DXF import runs it and reads the chosen text: exactly "Tarvish" picks
// the newer line's first model, anything else the older line.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

class DxfChooseMachineDialog : public QDialog {
    Q_OBJECT

public:
    // The name and the modal flag are kept for callers; the import runs the
    // dialog with exec().
    DxfChooseMachineDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    // The machine combo's text: "Tarvish" or "K/L/M series".
    QString getTarget() const;
    // Makes current the entry that covers a board's machine target: "Tarvish"
    // for the newer line ("Tarvish" and "Tarvish2"), "K/L/M series" for
    // "K/L/M"; any other text leaves the first entry current.
    void propose(const QString& boardTarget);
    // The target the boards are generated for: the older line's for "K/L/M
    // series"; for "Tarvish", the proposed board's own machine of the newer
    // line ("Tarvish2" when it was proposed for one), else "Tarvish".
    QString generatedTarget() const;
    // "50" to "400" for metric work, "128" to "1024" otherwise.
    void setupResolution(bool metric);
    // The resolution combo's text as a number; 0 when it is none.
    int getResolution() const;

public slots:
    void on_okPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_chooseMachineComboBox_activated(int index);
    void on_chooseResolutionComboBox_activated(int index);

private:
    QString proposed;
    QComboBox* chooseMachineComboBox = nullptr;
    QComboBox* chooseResolutionComboBox = nullptr;
    QPushButton* okPushButton = nullptr;
    QPushButton* cancelPushButton = nullptr;
};
