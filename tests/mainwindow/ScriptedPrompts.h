// Prompts that show nothing: each question is recorded and answered from a
// queue the test fills (an empty queue answers the default button, cancels
// file dialogs and input prompts and rejects dialogs).
#pragma once

#include "core/MessageCatalogue.h"
#include "core/dialogs/Prompts.h"

#include <QDialog>
#include <QList>
#include <QVariant>

#include <deque>
#include <functional>

class ScriptedPrompts : public Prompts {
public:
    struct Asked {
        QString what;     // "message", "box", "open", "openMany", "save", "dir",
                          // "text", "integer", "number" or "dialog"
        MessageID id = -1; // catalogue messages
        QString title;    // box title, caption, dialog name
        QString text;     // box text, message args, prompt label, start dir
        QStringList buttons;
    };

    // An answer: a button index, a file name or list, a text or number, or
    // a dialog result. `fill` runs on a dialog before it is answered.
    struct Answer {
        QVariant value;
        std::function<void(QDialog*)> fill;
    };

    ScriptedPrompts() { Prompts::setInstance(this); }
    ~ScriptedPrompts() override { Prompts::setInstance(nullptr); }

    void answer(QVariant value, std::function<void(QDialog*)> fill = {})
    {
        m_answers.push_back({std::move(value), std::move(fill)});
    }

    QList<Asked> asked;

    int message(Kind, QWidget*, MessageID id, const QString& args, const QStringList& buttons,
                int defaultButton, int) override
    {
        asked.append({QStringLiteral("message"), id, MessageCatalogue::title(id), args, buttons});
        return next().value.isValid() ? m_last.value.toInt() : defaultButton;
    }
    int box(Kind, QWidget*, const QString& title, const QString& text,
            const QStringList& buttons, int defaultButton, int) override
    {
        asked.append({QStringLiteral("box"), -1, title, text, buttons});
        return next().value.isValid() ? m_last.value.toInt() : defaultButton;
    }
    QString openFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString&) override
    {
        asked.append({QStringLiteral("open"), -1, caption, dir, {}});
        return next().value.toString();
    }
    QStringList openFileNames(QWidget*, const QString& caption, const QString& dir,
                              const QString&) override
    {
        asked.append({QStringLiteral("openMany"), -1, caption, dir, {}});
        return next().value.toStringList();
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& dir,
                         const QString&) override
    {
        asked.append({QStringLiteral("save"), -1, caption, dir, {}});
        return next().value.toString();
    }
    QString existingDirectory(QWidget*, const QString& caption, const QString& dir) override
    {
        asked.append({QStringLiteral("dir"), -1, caption, dir, {}});
        return next().value.toString();
    }
    bool text(QWidget*, const QString& title, const QString& label, QString& value) override
    {
        asked.append({QStringLiteral("text"), -1, title, label, {}});
        if (!next().value.isValid())
            return false;
        value = m_last.value.toString();
        return true;
    }
    bool integer(QWidget*, const QString& title, const QString& label, int& value, int,
                 int) override
    {
        asked.append({QStringLiteral("integer"), -1, title, label, {}});
        if (!next().value.isValid())
            return false;
        value = m_last.value.toInt();
        return true;
    }
    bool number(QWidget*, const QString& title, const QString& label, double& value, double,
                double, int) override
    {
        asked.append({QStringLiteral("number"), -1, title, label, {}});
        if (!next().value.isValid())
            return false;
        value = m_last.value.toDouble();
        return true;
    }
    int dialog(QDialog* dialog, const QString& name) override
    {
        asked.append({QStringLiteral("dialog"), -1, name, {}, {}});
        next();
        if (m_last.fill)
            m_last.fill(dialog);
        return m_last.value.isValid() ? m_last.value.toInt() : int(QDialog::Rejected);
    }

private:
    const Answer& next()
    {
        m_last = {};
        if (!m_answers.empty()) {
            m_last = std::move(m_answers.front());
            m_answers.pop_front();
        }
        return m_last;
    }

    std::deque<Answer> m_answers;
    Answer m_last;
};
