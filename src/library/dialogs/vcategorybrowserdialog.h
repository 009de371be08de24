// The form of the category browser: the category tree of the user's default
// collection beside the items of the chosen category, the category path and
// the buttons.
#pragma once

#include <QDialog>

class DragList;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class Ui_vcategorybrowserdialog {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QGridLayout* gridLayout = nullptr;
    DragList* catView = nullptr;
    QListWidget* itemView = nullptr;
    QGridLayout* gridLayout1 = nullptr;
    QPushButton* newCatButton = nullptr;
    QLabel* categoryLabel = nullptr;
    QLineEdit* catPathBox = nullptr;
    QGridLayout* gridLayout2 = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

    void setupUi(QDialog* form);
    void retranslateUi(QDialog* form);
};

class vcategorybrowserdialog : public QDialog, public Ui_vcategorybrowserdialog {
    Q_OBJECT
public:
    explicit vcategorybrowserdialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
