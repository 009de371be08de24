// Prompts that a test answers: every question is recorded; catalogue messages and boxes take
// the answer queued for their id or title (0 otherwise), file dialogs the queued names, and
// dialogs run the script given for their name.
#pragma once

#include "core/dialogs/Prompts.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <functional>

class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts() { Prompts::setInstance(this); }
    ~ScriptedPrompts() override { Prompts::setInstance(nullptr); }

    int message(Kind, QWidget*, MessageID id, const QString& args, const QStringList&, int, int) override
    {
        messages.append(id);
        arguments.append(args);
        return answers.value(id, 0);
    }
    int box(Kind, QWidget*, const QString& title, const QString&, const QStringList&, int, int) override
    {
        boxes.append(title);
        return 0;
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        captions.append(caption);
        return names.isEmpty() ? QString() : names.takeFirst();
    }
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        captions.append(caption);
        return names.isEmpty() ? QString() : names.takeFirst();
    }
    int dialog(QDialog* dialog, const QString& name) override
    {
        dialogs.append(name);
        const auto it = scripts.find(name);
        return it == scripts.end() ? QDialog::Rejected : it.value()(dialog);
    }

    QList<int> messages;
    QStringList arguments;
    QStringList boxes;
    QStringList captions;
    QStringList dialogs;
    QMap<int, int> answers;
    QStringList names;
    QMap<QString, std::function<int(QDialog*)>> scripts;
};
