/*
 * Creates the form's widgets in the constructor, before derived constructors run.
 */
#include "library/dialogs/vsaveitemdialog.h"

vsaveitemdialog::vsaveitemdialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setupUi(this);
}
