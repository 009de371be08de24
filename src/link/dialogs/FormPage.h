// The shape shared by the compile pages and the card dialog: the content is
// a form the build compiles from its .ui file, built on a widget of its own
// in a vertical box that becomes the dialog's layout.
#pragma once

class QDialog;
class QWidget;

// An empty widget inside `dialog` for a generated form class to build its
// widgets on; the pictures the forms show are registered first.
QWidget* newForm(QDialog* dialog);

// The margin of the dialog's layout round the form, in pixels.
inline constexpr int FormMargin = 12;

// Puts the built form into the dialog's layout (with `FormMargin` round it)
// and connects the dialog's slots by object name; with `place`, gives the
// dialog the form's size and margins centred on its parent's screen and the
// form's window title.
void placeFormPage(QDialog* dialog, QWidget* form, bool place);

// Builds the generated form `ui` on a new form widget of the dialog and
// places it as `placeFormPage` does; answers the form widget.
template <class Form> QWidget* buildFormPage(QDialog* dialog, Form& ui, bool place)
{
    QWidget* form = newForm(dialog);
    ui.setupUi(form);
    placeFormPage(dialog, form, place);
    return form;
}

// The window flags of the pages: a top-level window with title bar, system
// menu and close button only.
int formPageFlags();
