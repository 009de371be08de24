/*
 * Puts the library commands' questions on screen as modal dialogs, using the program's own dialog
 * classes, TykMessageBox and Qt's standard boxes, and turns the answers into plain values. Callers
 * go through instance(), which hands out an installed replacement if there is one and a built-in
 * object otherwise. A question's dialog lives for one call; the export progress differs in that it
 * is returned as an object, which its owner keeps while feeding it steps.
 */
#include "library/dialogs/LibraryPrompts.h"

#include "core/dialogs/TykMessageBox.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/GetNameDialog.h"
#include "widgets/ReplaceDialog.h"

#include "library/LibraryExport.h"
#include "library/dialogs/SaveItemDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>

namespace {
LibraryPrompts* installed = nullptr;
} // namespace

int LibraryPrompts::confirm(const QString& message, const QString& okText, const QString& discardText,
                            const QString& cancelText, const QString& title)
{
    ConfirmDialog dialog(message, okText, discardText, cancelText, nullptr, nullptr, true);
    dialog.setWindowTitle(title);
    // The return value of exec() is dropped: the answer is read from m_result, which tells more
    // outcomes apart than accepted and rejected.
    dialog.exec();
    return dialog.m_result;
}

bool LibraryPrompts::getName(const QString& title, QString& name)
{
    GetNameDialog dialog(title, true);
    dialog.name_textbox->setText(name);
    // A cancelled dialog leaves `name` as it was, so the caller's text survives.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.name_textbox->text();
    return true;
}

int LibraryPrompts::replace(const QString& itemName, const QString& categoryName, bool showReplaceAll,
                            const QPixmap& oldPicture, const QPixmap& newPicture)
{
    ReplaceDialog dialog(itemName, categoryName, showReplaceAll, oldPicture, newPicture, nullptr, nullptr,
                         true);
    dialog.exec();
    return dialog.m_result;
}

int LibraryPrompts::warning(MessageID id, const QString& button0, const QString& button1)
{
    // The empty text stands where catalogueWarning() passes the message's arguments.
    return TykMessageBox::warning(nullptr, id, QString(), button0, button1);
}

QString LibraryPrompts::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString LibraryPrompts::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QString LibraryPrompts::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder, QFileDialog::ShowDirsOnly);
}

int LibraryPrompts::catalogueCritical(MessageID id, const QString& args)
{
    return TykMessageBox::critical(nullptr, id, args, QString());
}

int LibraryPrompts::catalogueWarning(MessageID id, const QString& args, const QString& button0,
                                     const QString& button1, int escapeButton)
{
    return TykMessageBox::warning(nullptr, id, args, button0, button1, QString(), 0, escapeButton);
}

void LibraryPrompts::critical(const QString& title, const QString& text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

void LibraryPrompts::warningText(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void LibraryPrompts::information(const QString& title, const QString& text)
{
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

bool LibraryPrompts::question(QWidget* parent, const QString& title, const QString& text)
{
    // Comparing with Yes makes closing the box count as a no.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

bool LibraryPrompts::saveToLibrary(CollectionItem* item, const QString& name)
{
    SaveItemDialog dialog(nullptr, nullptr, false);
    dialog.setName(name);
    // The order matters: save() runs after acceptance and on the same dialog, while it still holds
    // what the user entered. A failed save returns false, just as a cancelled dialog does.
    return dialog.exec() == QDialog::Accepted && dialog.save(item);
}

namespace {

// The export's progress in a window-modal dialog; each step lets the dialog
// handle its events, so that "Cancel" is seen at the next item.
class DialogProgress : public LibraryExportProgress {
public:
    DialogProgress(QWidget* parent, const QString& title, const QString& label, int maximum)
        : m_dialog(label, QCoreApplication::translate("ColWidget", "Cancel"), 0, maximum, parent)
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::WindowModal);
        // QProgressDialog normally waits a few seconds before it appears; zero removes that wait.
        m_dialog.setMinimumDuration(0);
        m_dialog.setStyleSheet(QStringLiteral("QProgressBar { color: black; }"));
        m_dialog.setValue(0);
    }
    bool wasCanceled() const override { return m_dialog.wasCanceled(); }
    void setLabel(const QString& label) override { m_dialog.setLabelText(label); }
    void setValue(int value) override
    {
        // Reaching the maximum resets and hides a QProgressDialog by default: with a maximum of 5,
        // setValue(5) makes it disappear.
        m_dialog.setValue(value);
        // Other pending events run here too, such as timers, so code that reports progress must
        // expect to be re-entered in the middle of its work.
        QCoreApplication::processEvents();
    }

private:
    // A member that also has a Qt parent: this object must be destroyed before that parent, which
    // would otherwise delete the dialog itself.
    QProgressDialog m_dialog;
};

} // namespace

std::unique_ptr<LibraryExportProgress> LibraryPrompts::progress(QWidget* parent, const QString& title,
                                                                const QString& label, int maximum)
{
    // The caller owns the result; destroying it takes the dialog off the screen.
    return std::make_unique<DialogProgress>(parent, title, label, maximum);
}

// The choice is made anew on each call, so a pointer kept from before setInstance() still leads to
// the earlier object.
LibraryPrompts* LibraryPrompts::instance()
{
    static LibraryPrompts dialogs;
    return installed ? installed : &dialogs;
}

// Stores the bare pointer without taking ownership: the object must stay alive while installed.
// Passing null brings the built-in dialogs back.
void LibraryPrompts::setInstance(LibraryPrompts* prompts)
{
    installed = prompts;
}
