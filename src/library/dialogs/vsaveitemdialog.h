// The save-to-library dialog on its form (vsaveitemdialog.ui): a tree of
// category folders beside the patterns stored in the chosen one, a name field
// and the buttons.
#pragma once

#include <QDialog>

#include "ui_vsaveitemdialog.h"

class vsaveitemdialog : public QDialog, public Ui_vsaveitemdialog {
    Q_OBJECT
public:
    explicit vsaveitemdialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
