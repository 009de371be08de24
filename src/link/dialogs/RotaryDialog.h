// The compile page that asks for the outer diameter of rotary material,
// between the smallest and largest diameter the machine takes.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class RotaryDialog : public QDialog {
    Q_OBJECT

public:
    // Always a window of its own: the parent is not used.
    explicit RotaryDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    // The limits the diameter is checked against (set before running).
    double minDiameter = 0;
    double maxDiameter = 0;

    void setMinDiaLabel(double diameter);
    void setMaxDiaLabel(double diameter);
    // Shows the diameter and checks it.
    void setMaterialDiameter(double diameter);
    double materialDiameter() const { return diameter; }
    bool accepted() const { return took; }

public slots:
    void on_materialDiameterLineEdit_textEdited(const QString& text);
    void on_nextPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_helpPushButton_clicked();

private:
    void _check(const QString& text);

    QLineEdit* materialDiameterLineEdit = nullptr;
    QPushButton* nextPushButton = nullptr;
    QLabel* minDiaLabel = nullptr;
    QLabel* maxDiaLabel = nullptr;
    double diameter = 0;
    bool took = false;
};
