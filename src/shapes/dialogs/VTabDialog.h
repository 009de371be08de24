// The form of the "Create Tabs" dialog.
#pragma once

#include "ui_VTabDialog.h"

#include <QDialog>

class VTabDialog : public QDialog, public Ui_VTabDialog {
    Q_OBJECT
public:
    explicit VTabDialog(QWidget* parent = nullptr) : QDialog(parent) { setupUi(this); }
};
