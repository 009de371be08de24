#include "library/dialogs/LibraryPrompts.h"

#include "core/dialogs/TykMessageBox.h"
#include "widgets/ConfirmDialog.h"
#include "widgets/GetNameDialog.h"
#include "widgets/ReplaceDialog.h"

#include <QLineEdit>

namespace {
LibraryPrompts* installed = nullptr;
} // namespace

int LibraryPrompts::confirm(const QString& message, const QString& okText, const QString& discardText,
                            const QString& cancelText, const QString& title)
{
    ConfirmDialog dialog(message, okText, discardText, cancelText, nullptr, nullptr, true);
    dialog.setWindowTitle(title);
    dialog.exec();
    return dialog.m_result;
}

bool LibraryPrompts::getName(const QString& title, QString& name)
{
    GetNameDialog dialog(title, true);
    dialog.name_textbox->setText(name);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.name_textbox->text();
    return true;
}

int LibraryPrompts::replace(const QString& itemName, const QString& categoryName, bool showReplaceAll,
                            const QPixmap& oldPicture, const QPixmap& newPicture)
{
    ReplaceDialog dialog(itemName, categoryName, showReplaceAll, oldPicture, newPicture, nullptr, nullptr, true);
    dialog.exec();
    return dialog.m_result;
}

int LibraryPrompts::warning(MessageID id, const QString& button0, const QString& button1)
{
    return TykMessageBox::warning(nullptr, id, QString(), button0, button1);
}

LibraryPrompts* LibraryPrompts::instance()
{
    static LibraryPrompts dialogs;
    return installed ? installed : &dialogs;
}

void LibraryPrompts::setInstance(LibraryPrompts* prompts)
{
    installed = prompts;
}
