// The questions the library's editing commands ask the user (confirmations,
// a name, whether to replace a stored item, a catalogue warning). The
// default shows the program's dialogs modally; tests install their own that
// records the questions and answers from a script.
#pragma once

#include "core/MessageCatalogue.h"

#include <QPixmap>
#include <QString>

class LibraryPrompts {
public:
    virtual ~LibraryPrompts() = default;

    // A ConfirmDialog (no parent, modal); its m_result: 1 ok, 2 discard,
    // 3 cancel, -1 closed. Empty discard or cancel labels hide the button.
    virtual int confirm(const QString& message, const QString& okText, const QString& discardText,
                        const QString& cancelText, const QString& title);
    // A GetNameDialog titled `title` whose name box starts with `name`; true
    // when accepted, with `name` set to the text typed.
    virtual bool getName(const QString& title, QString& name);
    // A ReplaceDialog; its m_result: 1 replace, 2 replace all, 3 cancel, -1
    // closed.
    virtual int replace(const QString& itemName, const QString& categoryName, bool showReplaceAll,
                        const QPixmap& oldPicture, const QPixmap& newPicture);
    // TykMessageBox::warning: the index of the button pressed.
    virtual int warning(MessageID id, const QString& button0, const QString& button1);

    // Never null: the installed prompts, or the dialogs.
    static LibraryPrompts* instance();
    static void setInstance(LibraryPrompts* prompts);
};
