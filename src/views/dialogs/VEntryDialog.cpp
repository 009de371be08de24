// The value entry form.
#include "views/dialogs/VEntryDialog.h"

#include "widgets/FractionEdit.h"

#include <QCoreApplication>
#include <QHBoxLayout>

// Builds the form around a single field; Return in that field accepts the dialog, and Escape still
// rejects it through QDialog's own handling.
VEntryDialog::VEntryDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("VEntryDialog"));
    resize(120, 22);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setWindowTitle(QCoreApplication::translate("VEntryDialog", "Entry"));
    // Created on the dialog, it becomes the dialog's layout; zero spacing and margins let the
    // field reach the edges.
    hboxLayout = new QHBoxLayout(this);
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    hboxLayout->setSpacing(0);
    hboxLayout->setContentsMargins(0, 0, 0, 0);
    entryBox = new FractionEdit(this, "entryBox");
    entryBox->setMinimumSize(100, 20);
    hboxLayout->addWidget(entryBox);
    connect(entryBox, &QLineEdit::returnPressed, this, &QDialog::accept);
}
