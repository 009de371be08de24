// The form of the save-to-library dialog: a tree of category folders beside
// the patterns stored in the chosen one, a name field and the buttons.
#pragma once

#include <QDialog>

class DragList;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class Ui_vsaveitemdialog {
public:
    QVBoxLayout* vboxLayout = nullptr;
    QGridLayout* gridLayout = nullptr;
    DragList* cat_view = nullptr;
    QListWidget* item_view = nullptr;
    QGridLayout* gridLayout1 = nullptr;
    QPushButton* newCategoryButton = nullptr;
    QLabel* File_name_label = nullptr;
    QLineEdit* file_textbox = nullptr;
    QGridLayout* gridLayout2 = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

    void setupUi(QDialog* form);
    void retranslateUi(QDialog* form);
};

class vsaveitemdialog : public QDialog, public Ui_vsaveitemdialog {
    Q_OBJECT
public:
    explicit vsaveitemdialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
