#include "library/dialogs/vcategorybrowserdialog.h"

#include "library/dialogs/DragList.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

void Ui_vcategorybrowserdialog::setupUi(QDialog* form)
{
    form->setObjectName("vcategorybrowserdialog");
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

    catView = new DragList(form, "catView");
    gridLayout->addWidget(catView, 0, 0);
    itemView = new QListWidget(form);
    itemView->setObjectName("itemView");
    itemView->setViewMode(QListView::IconMode);
    itemView->setResizeMode(QListView::Adjust);
    itemView->setGridSize(QSize(60, 60));
    gridLayout->addWidget(itemView, 0, 1);

    gridLayout1 = new QGridLayout();
    gridLayout1->setObjectName("gridLayout1");
    gridLayout1->setSpacing(6);
    newCatButton = new QPushButton(form);
    newCatButton->setObjectName("newCatButton");
    gridLayout1->addWidget(newCatButton, 0, 0);
    gridLayout1->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    categoryLabel = new QLabel(form);
    categoryLabel->setObjectName("categoryLabel");
    categoryLabel->setWordWrap(false);
    gridLayout1->addWidget(categoryLabel, 0, 2);
    catPathBox = new QLineEdit(form);
    catPathBox->setObjectName("catPathBox");
    catPathBox->setMinimumWidth(200);
    gridLayout1->addWidget(catPathBox, 0, 3);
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
}

void Ui_vcategorybrowserdialog::retranslateUi(QDialog* form)
{
    form->setWindowTitle(QCoreApplication::translate("vcategorybrowserdialog", "Select Category"));
    catView->setHeaderLabels({QCoreApplication::translate("vcategorybrowserdialog", "Name")});
    newCatButton->setText(QCoreApplication::translate("vcategorybrowserdialog", "New Category"));
    categoryLabel->setText(QCoreApplication::translate("vcategorybrowserdialog", "Category Path:"));
    buttonOk->setText(QCoreApplication::translate("vcategorybrowserdialog", "&Ok"));
    buttonOk->setShortcut(QKeySequence(QCoreApplication::translate("vcategorybrowserdialog", "Alt+O")));
    buttonCancel->setText(QCoreApplication::translate("vcategorybrowserdialog", "&Cancel"));
    buttonCancel->setShortcut(QKeySequence());
}

vcategorybrowserdialog::vcategorybrowserdialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
}
