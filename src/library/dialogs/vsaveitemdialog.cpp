#include "library/dialogs/vsaveitemdialog.h"

#include "library/dialogs/DragList.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_vsaveitemdialog::setupUi(QDialog* form)
{
    form->setObjectName("vsaveitemdialog");
    form->resize(420, 274);
    form->setMinimumSize(420, 270);
    form->setSizeGripEnabled(true);
    vboxLayout = new QVBoxLayout(form);
    vboxLayout->setObjectName("vboxLayout");
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName("gridLayout");
    gridLayout->setSpacing(6);

    cat_view = new DragList(form, "cat_view");
    gridLayout->addWidget(cat_view, 0, 0);
    item_view = new QListWidget(form);
    item_view->setObjectName("item_view");
    item_view->setViewMode(QListView::IconMode);
    item_view->setResizeMode(QListView::Adjust);
    item_view->setGridSize(QSize(60, 60));
    gridLayout->addWidget(item_view, 0, 1);

    gridLayout1 = new QGridLayout();
    gridLayout1->setObjectName("gridLayout1");
    gridLayout1->setSpacing(6);
    newCategoryButton = new QPushButton(form);
    newCategoryButton->setObjectName("newCategoryButton");
    gridLayout1->addWidget(newCategoryButton, 0, 0);
    gridLayout1->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    File_name_label = new QLabel(form);
    File_name_label->setObjectName("File_name_label");
    File_name_label->setWordWrap(false);
    gridLayout1->addWidget(File_name_label, 0, 2);
    file_textbox = new QLineEdit(form);
    file_textbox->setObjectName("file_textbox");
    file_textbox->setMinimumWidth(200);
    gridLayout1->addWidget(file_textbox, 0, 3);
    gridLayout->addLayout(gridLayout1, 1, 0, 1, 2);

    gridLayout2 = new QGridLayout();
    gridLayout2->setObjectName("gridLayout2");
    gridLayout2->setSpacing(6);
    gridLayout2->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    buttonOk = new QPushButton(form);
    buttonOk->setObjectName("buttonOk");
    buttonOk->setAutoDefault(true);
    buttonOk->setDefault(true);
    gridLayout2->addWidget(buttonOk, 0, 1);
    buttonCancel = new QPushButton(form);
    buttonCancel->setObjectName("buttonCancel");
    buttonCancel->setAutoDefault(true);
    gridLayout2->addWidget(buttonCancel, 0, 2);
    gridLayout->addLayout(gridLayout2, 2, 0, 1, 2);

    vboxLayout->addLayout(gridLayout);
    retranslateUi(form);
    QObject::connect(buttonOk, &QPushButton::clicked, form, &QDialog::accept);
    QObject::connect(buttonCancel, &QPushButton::clicked, form, &QDialog::reject);
}

void Ui_vsaveitemdialog::retranslateUi(QDialog* form)
{
    form->setWindowTitle(QCoreApplication::translate("vsaveitemdialog", "Save Item"));
    newCategoryButton->setText(QCoreApplication::translate("vsaveitemdialog", "New Category"));
    File_name_label->setText(QCoreApplication::translate("vsaveitemdialog", "File name:"));
    buttonOk->setText(QCoreApplication::translate("vsaveitemdialog", "&Save"));
    buttonOk->setShortcut(QKeySequence(QCoreApplication::translate("vsaveitemdialog", "Alt+S")));
    buttonCancel->setText(QCoreApplication::translate("vsaveitemdialog", "&Cancel"));
    buttonCancel->setShortcut(QKeySequence());
}

vsaveitemdialog::vsaveitemdialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
}
