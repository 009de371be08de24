// The DXF import's details window.
#include "dxf/dialogs/DXFImportInfoDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSizeGrip>
#include <QTextEdit>
#include <QVBoxLayout>

// Builds a small dialog with a read-only text box above a row of buttons, created in the
// constructor and parented to the dialog so that Qt frees them with it; setText later replaces
// what the box shows.
DXFImportInfoDialog::DXFImportInfoDialog(QWidget* parent) : QDialog(parent), _textEdit(new QTextEdit(this))
{
    setObjectName(QStringLiteral("DXFImportInfoDialog"));
    setWindowTitle(tr("DXF Import Information"));
    setToolTip(tr("DXF Import Information"));
    setWhatsThis(tr("DXF Import Information"));
    resize(511, 282);
    setSizeGripEnabled(true);
    _textEdit->setObjectName(QStringLiteral("textEdit1"));
    _textEdit->setReadOnly(true);
    _textEdit->setToolTip(tr("DXF Import Information"));
    _textEdit->setWhatsThis(tr("DXF Import Information"));
    auto* help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("buttonHelp"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    // Without auto-default, Help and Cancel do not become the default button when they take the
    // focus, so Enter still means OK there.
    help->setAutoDefault(false);
    auto* ok = new QPushButton(tr("&OK"), this);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_textEdit);
    layout->addLayout(buttons);
}

void DXFImportInfoDialog::setText(const QString& text)
{
    // Set as plain text, so characters such as < appear as they are instead of being read as
    // markup.
    _textEdit->setPlainText(text);
}
