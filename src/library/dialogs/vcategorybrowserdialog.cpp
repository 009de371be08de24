/*
 * Sets up the form during construction, so its widgets exist afterwards.
 */
#include "library/dialogs/vcategorybrowserdialog.h"

vcategorybrowserdialog::vcategorybrowserdialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
}
