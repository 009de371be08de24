// The questions the library's editing commands ask the user (confirmations,
// a name, whether to replace a stored item, a catalogue warning). The
// default shows the program's dialogs modally; tests install their own that
// records the questions and answers from a script.
#pragma once

#include "core/MessageCatalogue.h"

#include <QPixmap>
#include <QString>

#include <memory>

class CollectionItem;
class LibraryExportProgress;
class QWidget;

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

    // ---- Import, export and upgrades ----
    // The system's file dialogs; an empty text when nothing was chosen.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter);
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& folder);
    // TykMessageBox with the colon-separated arguments of the message: the
    // index of the button pressed (closing the box answers escapeButton).
    virtual int catalogueCritical(MessageID id, const QString& args);
    virtual int catalogueWarning(MessageID id, const QString& args, const QString& button0,
                                 const QString& button1, int escapeButton);
    // A box with literal texts and an OK button.
    virtual void critical(const QString& title, const QString& text);
    virtual void warningText(const QString& title, const QString& text);
    virtual void information(const QString& title, const QString& text);
    // Yes and No, Yes the default: true for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text);
    // The save-to-library dialog proposing `name` for the item: true when the
    // user accepted it and the item was saved.
    virtual bool saveToLibrary(CollectionItem* item, const QString& name);
    // A window-modal progress dialog with a "Cancel" button, shown at once.
    virtual std::unique_ptr<LibraryExportProgress> progress(QWidget* parent, const QString& title,
                                                            const QString& label, int maximum);

    // Never null: the installed prompts, or the dialogs.
    static LibraryPrompts* instance();
    static void setInstance(LibraryPrompts* prompts);
};
