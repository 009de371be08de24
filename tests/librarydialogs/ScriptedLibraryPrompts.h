// Answers the library's questions from a queue and records what was asked;
// installed for the life of the object.
#pragma once

#include "library/dialogs/LibraryPrompts.h"

#include <QQueue>
#include <QStringList>

#include <optional>

class ScriptedLibraryPrompts : public LibraryPrompts {
public:
    ScriptedLibraryPrompts() { LibraryPrompts::setInstance(this); }
    ~ScriptedLibraryPrompts() override { LibraryPrompts::setInstance(nullptr); }

    // One queue of answers for all questions: a button result (confirm,
    // replace, warning) or, for a name, the text typed (nullopt: cancelled).
    struct Answer {
        int button = 0;
        std::optional<QString> name;
    };
    QQueue<Answer> answers;
    // "kind|title|text" of every question in order.
    QStringList asked;

    void button(int b) { answers.enqueue({b, std::nullopt}); }
    void name(const QString& n) { answers.enqueue({0, n}); }
    void cancelName() { answers.enqueue({0, std::nullopt}); }

    int confirm(const QString& message, const QString& okText, const QString& discardText, const QString& cancelText,
                const QString& title) override
    {
        asked << QStringLiteral("confirm|%1|%2|%3,%4,%5").arg(title, message, okText, discardText, cancelText);
        return next().button;
    }
    bool getName(const QString& title, QString& n) override
    {
        asked << QStringLiteral("name|%1|%2").arg(title, n);
        const Answer a = next();
        if (!a.name)
            return false;
        n = *a.name;
        return true;
    }
    int replace(const QString& itemName, const QString& categoryName, bool showReplaceAll, const QPixmap&,
                const QPixmap&) override
    {
        asked << QStringLiteral("replace|%1|%2|%3").arg(itemName, categoryName).arg(showReplaceAll);
        return next().button;
    }
    int warning(MessageID id, const QString& button0, const QString& button1) override
    {
        asked << QStringLiteral("warning|%1|%2,%3").arg(id).arg(button0, button1);
        return next().button;
    }

private:
    // An unscripted question is answered like a closed dialog.
    Answer next() { return answers.isEmpty() ? Answer{-1, std::nullopt} : answers.dequeue(); }
};
