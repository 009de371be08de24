// The compile page that asks which machine the board is compiled for.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QPushButton;

class ChooseMachineDialog : public QDialog {
    Q_OBJECT

public:
    // The name and the modal flag are kept for callers; the page runs with
    // exec().
    explicit ChooseMachineDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true);

    // Fills the combo and chooses the first name.
    void setMachineList(const QList<QString>& names);
    // Chooses the item whose text is exactly `name`; anything else is ignored.
    void setMachine(const QString& name);
    QString machine() const { return chosen; }

public slots:
    void on_machineComboBox_activated(int index);
    void on_helpPushButton_clicked();
    void on_cancelPushButton_clicked();
    void on_nextPushButton_clicked();

private:
    QComboBox* machineComboBox = nullptr;
    QPushButton* nextPushButton = nullptr;
    QString chosen;
};
