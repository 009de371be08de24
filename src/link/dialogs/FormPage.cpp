/*
 * Gives a dialog an empty form widget and later lays the filled form out in it, so the form's
 * widgets must be built between the two calls.
 */
#include "link/dialogs/FormPage.h"

#include "link/dialogs/CentreOnParentScreen.h"

#include <QDialog>
#include <QVBoxLayout>

static void initLinkDialogResources()
{
    Q_INIT_RESOURCE(linkdialogs);
}

QWidget* newForm(QDialog* dialog)
{
    initLinkDialogResources();
    return new QWidget(dialog);
}

void placeFormPage(QDialog* dialog, QWidget* form, bool place)
{
    // Slots are matched to child widgets by object name, so the form's children must already exist
    // here.
    QMetaObject::connectSlotsByName(dialog);
    // A margin of its own round the form, whose texts would otherwise touch
    // the window's edge.
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(FormMargin, FormMargin, FormMargin, FormMargin);
    layout->addWidget(form);
    if (place) {
        // A 400 by 300 form asks for 424 by 324, 12 pixels on each side.
        centreOnParentScreen(dialog, form->size().grownBy(QMargins(FormMargin, FormMargin, FormMargin, FormMargin)));
        dialog->setWindowTitle(form->windowTitle());
    }
}

int formPageFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
}
