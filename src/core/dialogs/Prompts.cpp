/*
 * Runs each question as a modal Qt dialog and returns when it closes, unless another object has
 * been installed to answer instead. Callers reach the methods through instance(), which picks the
 * installed object or a built-in fallback on every call. message() and box() both answer with a
 * button index, but the first leaves the box to TykMessageBox while the second builds it from the
 * caller's own texts. The input prompts change the caller's value only when the user accepts.
 */
#include "core/dialogs/Prompts.h"

#include "core/dialogs/TykMessageBox.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

// Adds nothing: the virtual methods of Prompts have working bodies, so a subclass overrides just
// the questions it wants to answer itself.
class BuiltInPrompts : public Prompts {};

namespace {

// Not owned, so whoever installed an object must call setInstance(nullptr) before destroying it,
// or instance() returns a dangling reference.
Prompts* g_installed = nullptr;

// An index past the end gives an empty string, which TykMessageBox takes as the end of the button
// row.
QString button(const QStringList& buttons, int i)
{
    return i < buttons.size() ? buttons.at(i) : QString();
}

} // namespace

Prompts& Prompts::instance()
{
    static BuiltInPrompts builtIn;
    return g_installed ? *g_installed : builtIn;
}

void Prompts::setInstance(Prompts* prompts)
{
    g_installed = prompts;
}

int Prompts::message(Kind kind, QWidget* parent, MessageID id, const QString& args,
                     const QStringList& buttons, int defaultButton, int escapeButton)
{
    // Labels after the third are ignored, and an empty one hides those behind it: {"Yes", "",
    // "No"} shows only Yes.
    const QString b0 = button(buttons, 0), b1 = button(buttons, 1), b2 = button(buttons, 2);
    switch (kind) {
    case Kind::Critical:
        return TykMessageBox::critical(parent, id, args, b0, b1, b2, defaultButton, escapeButton);
    case Kind::Warning:
        return TykMessageBox::warning(parent, id, args, b0, b1, b2, defaultButton, escapeButton);
    case Kind::Information:
        return TykMessageBox::information(parent, id, args, b0, b1, b2, defaultButton,
                                          escapeButton);
    // Leaves the switch for the final return, so the function returns a value for any kind.
    case Kind::Question:
        break;
    }
    return TykMessageBox::question(parent, id, args, b0, b1, b2, defaultButton, escapeButton);
}

int Prompts::box(Kind kind, QWidget* parent, const QString& title, const QString& text,
                 const QStringList& buttons, int defaultButton, int escapeButton)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (kind) {
    case Kind::Critical: box.setIcon(QMessageBox::Critical); break;
    case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
    case Kind::Information: box.setIcon(QMessageBox::Information); break;
    case Kind::Question: box.setIcon(QMessageBox::Question); break;
    }
    // An empty list still gives one button, and pressing it returns 0.
    const QStringList labels = buttons.isEmpty() ? QStringList{QObject::tr("OK")} : buttons;
    QList<QPushButton*> pushes;
    for (const QString& label : labels)
        pushes.append(box.addButton(label, QMessageBox::ActionRole));
    // An index out of range, such as -1, is skipped and leaves the choice to Qt.
    if (defaultButton >= 0 && defaultButton < pushes.size())
        box.setDefaultButton(pushes.at(defaultButton));
    if (escapeButton >= 0 && escapeButton < pushes.size())
        box.setEscapeButton(pushes.at(escapeButton));
    // Has to follow setWindowTitle(), because it measures the title, and precede exec().
    TykMessageBox::fitTitle(&box);
    box.exec();
    // The cast pointer is only compared, never followed. When no button was clicked it is null,
    // indexOf() gives -1 and the escape index or 0 is returned.
    const int pressed = pushes.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    if (pressed >= 0)
        return pressed;
    return escapeButton >= 0 ? escapeButton : 0;
}

QString Prompts::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList Prompts::openFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString Prompts::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString Prompts::existingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

// Accepting an empty text still returns true; only cancelling leaves value as it was.
bool Prompts::text(QWidget* parent, const QString& title, const QString& label, QString& value)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, value, &ok);
    if (ok)
        value = answer;
    return ok;
}

bool Prompts::integer(QWidget* parent, const QString& title, const QString& label, int& value,
                      int minimum, int maximum)
{
    bool ok = false;
    const int answer = QInputDialog::getInt(parent, title, label, value, minimum, maximum, 1, &ok);
    if (ok)
        value = answer;
    return ok;
}

bool Prompts::number(QWidget* parent, const QString& title, const QString& label, double& value,
                     double minimum, double maximum, int decimals)
{
    bool ok = false;
    // The spin box rounds the start value too: 1.2345 with two decimals comes back as 1.23 even if
    // the user just accepts it.
    const double answer =
        QInputDialog::getDouble(parent, title, label, value, minimum, maximum, decimals, &ok);
    if (ok)
        value = answer;
    return ok;
}

// A null dialog counts as cancelled. The name is unused here and serves overrides; the dialog is
// not deleted, so the caller can read its fields afterwards.
int Prompts::dialog(QDialog* dialog, const QString&)
{
    return dialog ? dialog->exec() : QDialog::Rejected;
}
