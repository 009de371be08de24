// Every modal question the main window asks goes through one Prompts object:
// catalogue messages, plain boxes, file dialogs, input prompts and the dialogs
// of other subsystems. The default shows the real box; tests install a
// scripted one that records each question and answers it.
#pragma once

#include "core/MessageCatalogue.h"

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

class Prompts {
public:
    enum class Kind { Critical, Warning, Information, Question };

    virtual ~Prompts() = default;

    // The installed prompts, or the built-in ones that show real boxes.
    static Prompts& instance();
    // Installs `prompts` (not owned; nullptr restores the built-in ones).
    static void setInstance(Prompts* prompts);

    // A catalogue message with up to three buttons (TykMessageBox): the index
    // of the pressed button.
    virtual int message(Kind kind, QWidget* parent, MessageID id, const QString& args,
                        const QStringList& buttons, int defaultButton = 0,
                        int escapeButton = -1);
    // A plain box with its own title and text: the index of the pressed button.
    virtual int box(Kind kind, QWidget* parent, const QString& title, const QString& text,
                    const QStringList& buttons, int defaultButton = 0, int escapeButton = -1);

    // File dialogs: an empty answer (or list) when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    virtual QStringList openFileNames(QWidget* parent, const QString& caption,
                                      const QString& dir, const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    virtual QString existingDirectory(QWidget* parent, const QString& caption,
                                      const QString& dir);

    // Input prompts: false when cancelled; `value` holds the start value and
    // receives the answer.
    virtual bool text(QWidget* parent, const QString& title, const QString& label,
                      QString& value);
    virtual bool integer(QWidget* parent, const QString& title, const QString& label,
                         int& value, int minimum, int maximum);
    virtual bool number(QWidget* parent, const QString& title, const QString& label,
                        double& value, double minimum, double maximum, int decimals);

    // Any other modal dialog, known by `name` (its object name or class):
    // QDialog::exec by default; a script may fill the dialog's fields and
    // answer Accepted or Rejected without showing it.
    virtual int dialog(QDialog* dialog, const QString& name);
};
