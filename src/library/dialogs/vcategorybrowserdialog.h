// The category browser on its form (vcategorybrowserdialog.ui): the category
// tree of the user's default collection beside the items of the chosen
// category, the category path and the buttons.
#pragma once

#include <QDialog>

#include "ui_vcategorybrowserdialog.h"

class vcategorybrowserdialog : public QDialog, public Ui_vcategorybrowserdialog {
    Q_OBJECT
public:
    explicit vcategorybrowserdialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
};
