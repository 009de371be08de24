// The sample project chooser.
#include "widgets/SamplesDialog.h"

#include "widgets/DialogButton.h"

#include <QDir>
#include <QVBoxLayout>

SamplesDialog::SamplesDialog(QWidget* parent, QDir* dir, ProjectOpener* form) : QMainWindow(parent)
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    setCentralWidget(central);
    if (!dir)
        return;
    const QFileInfoList entries = dir->entryInfoList();
    for (const QFileInfo& entry : entries) {
        const QString suffix = entry.suffix();
        if (suffix != QLatin1String("mpj") && suffix != QLatin1String("mpc") &&
            suffix != QLatin1String("mpw"))
            continue;
        auto* button = new DialogButton(this, entry.fileName(), form, dir);
        m_buttons << button;
        layout->addWidget(button);
        connect(button, &DialogButton::closeDialog, this, &QWidget::close);
    }
}
