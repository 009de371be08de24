// Asks for a name (a new category and the like); the caller reads the field
// and decides what an empty name means.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class GetNameDialog : public QDialog {
    Q_OBJECT
public:
    // No parent; exec() gives 1 for OK, 0 for Cancel or closing.
    GetNameDialog(const QString& title, bool modal);
    // The bare form.
    explicit GetNameDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});

    QLabel* textLabel1 = nullptr;
    QLineEdit* name_textbox = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

private:
    void setupUi(const char* name);
    void retranslateUi();
};
