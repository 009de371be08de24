// The shape shared by the compile pages and the card dialog: the content is
// a form read at run time from the program's resources, in a vertical box
// that becomes the dialog's layout.
#pragma once

#include <QString>

class QDialog;
class QUiLoader;
class QWidget;

// Reads the form resource with `dialog` as its parent (through `loader`
// when given, so custom widget classes can be built); null when the form
// cannot be opened or read.
QWidget* loadForm(QDialog* dialog, const QString& resource, QUiLoader* loader = nullptr);

// The margin of the dialog's layout round the form, in pixels.
inline constexpr int FormMargin = 12;

// Loads the form, puts it into the dialog's layout (with `FormMargin` round
// it) and connects the slots by object name; with `place`, gives the dialog
// the form's size and margins centred on its parent's screen and the form's
// window title.
QWidget* loadFormPage(QDialog* dialog, const QString& resource, bool place, QUiLoader* loader = nullptr);

// The window flags of the pages: a top-level window with title bar, system
// menu and close button only.
int formPageFlags();
