#include "link/dialogs/FormPage.h"

#include "link/dialogs/CentreOnParentScreen.h"

#include <QDialog>
#include <QFile>
#include <QUiLoader>
#include <QVBoxLayout>

static void initLinkDialogResources()
{
    Q_INIT_RESOURCE(linkdialogs);
}

QWidget* loadForm(QDialog* dialog, const QString& resource, QUiLoader* loader)
{
    initLinkDialogResources();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("the form %s cannot be opened", qPrintable(resource));
        return nullptr;
    }
    QUiLoader plain;
    QWidget* form = (loader ? loader : &plain)->load(&file, dialog);
    if (!form)
        qWarning("the form %s cannot be loaded", qPrintable(resource));
    return form;
}

QWidget* loadFormPage(QDialog* dialog, const QString& resource, bool place, QUiLoader* loader)
{
    QWidget* form = loadForm(dialog, resource, loader);
    if (!form)
        return nullptr;
    QMetaObject::connectSlotsByName(dialog);
    // A margin of its own round the form, whose texts would otherwise touch
    // the window's edge.
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(FormMargin, FormMargin, FormMargin, FormMargin);
    layout->addWidget(form);
    if (place) {
        centreOnParentScreen(dialog, form->size().grownBy(QMargins(FormMargin, FormMargin, FormMargin, FormMargin)));
        dialog->setWindowTitle(form->windowTitle());
    }
    return form;
}

int formPageFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
}
