// The form of the STL export settings: the target triangle count with its
// slider, the initial count and the maximum error.
#pragma once

#include "ui_VStlExportDialog.h"

#include <QDialog>

class VStlExportDialog : public QDialog, public Ui_VStlExportDialog {
    Q_OBJECT
public:
    explicit VStlExportDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QDialog(parent, flags)
    {
        setupUi(this);
    }
};
