// Answers the library's questions from a queue and records what was asked;
// installed for the life of the object.
#pragma once

#include "library/LibraryExport.h"
#include "library/dialogs/LibraryPrompts.h"
#include "patterns/CollectionItem.h"

#include <QQueue>
#include <QStringList>

#include <optional>

// Stands in for the library's dialogs: a question appends a line to asked, and one that needs a
// reply then takes the next Answer off a single queue. A test therefore enqueues its answers with
// button(), name() and cancelName() in the order the questions will come. The plain message boxes,
// catalogueCritical and progress record themselves without using up an answer. saved and
// progressLabels collect further effects, and Progress reads cancelAfter back through its owner.
class ScriptedLibraryPrompts : public LibraryPrompts {
public:
    ScriptedLibraryPrompts() { LibraryPrompts::setInstance(this); }
    // Clears the instance instead of restoring an earlier one, so two of these objects must not
    // overlap: when either ends, none is installed.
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

    int confirm(const QString& message, const QString& okText, const QString& discardText,
                const QString& cancelText, const QString& title) override
    {
        // The multi-argument arg() fills its places in one pass, so a "%1" inside a message is
        // recorded as it stands.
        asked
            << QStringLiteral("confirm|%1|%2|%3,%4,%5").arg(title, message, okText, discardText, cancelText);
        return next().button;
    }
    bool getName(const QString& title, QString& n) override
    {
        // Records n as it comes in, which is the proposed name, before an answer can overwrite it.
        asked << QStringLiteral("name|%1|%2").arg(title, n);
        const Answer a = next();
        // On cancel n keeps the caller's text. An answer queued with button() has no name either,
        // so it also counts as cancelled here.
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

    // File dialogs take their answer's name (nullopt: nothing chosen).
    QString openFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        asked << QStringLiteral("open|%1|%2|%3").arg(caption, folder, filter);
        // A cancelled or unscripted dialog gives a null string, so callers see an empty path.
        return next().name.value_or(QString());
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& proposed, const QString& filter) override
    {
        asked << QStringLiteral("save|%1|%2|%3").arg(caption, proposed, filter);
        return next().name.value_or(QString());
    }
    QString existingFolder(QWidget*, const QString& caption, const QString& folder) override
    {
        asked << QStringLiteral("folder|%1|%2").arg(caption, folder);
        return next().name.value_or(QString());
    }
    int catalogueCritical(MessageID id, const QString& args) override
    {
        asked << QStringLiteral("critical|%1|%2").arg(id).arg(args);
        // Takes nothing from the queue, so a test must not script an answer for it.
        return 0;
    }
    int catalogueWarning(MessageID id, const QString& args, const QString& button0, const QString& button1,
                         int escapeButton) override
    {
        asked << QStringLiteral("warning|%1|%2|%3,%4").arg(id).arg(args, button0, button1);
        const int b = next().button;
        // A negative button, which is also what an empty queue gives, becomes the caller's escape
        // button: with escapeButton 1, -1 returns 1, while a scripted 0 stays 0.
        return b < 0 ? escapeButton : b;
    }
    void critical(const QString& title, const QString& text) override
    {
        // The same "box" kind is used by warningText and information, so asked does not tell the
        // three apart.
        asked << QStringLiteral("box|%1|%2").arg(title, text);
    }
    void warningText(const QString& title, const QString& text) override
    {
        asked << QStringLiteral("box|%1|%2").arg(title, text);
    }
    void information(const QString& title, const QString& text) override
    {
        asked << QStringLiteral("box|%1|%2").arg(title, text);
    }
    // Yes is button 1.
    bool question(QWidget*, const QString& title, const QString&) override
    {
        asked << QStringLiteral("question|%1").arg(title);
        return next().button == 1;
    }
    bool saveToLibrary(CollectionItem* item, const QString& name) override
    {
        asked << QStringLiteral("saveToLibrary|%1").arg(name);
        const bool yes = next().button == 1;
        // The item is read only on yes, and its own itemName is kept, which may differ from the
        // name recorded in asked.
        if (yes)
            saved << item->itemName;
        return yes;
    }
    QStringList saved;

    // The progress dialog is cancelled once this many items were labelled
    // (never when negative).
    int cancelAfter = -1;
    // Not cleared when a new progress dialog starts, so cancelAfter counts labels over the life of
    // the prompts object.
    QStringList progressLabels;
    class Progress : public LibraryExportProgress {
    public:
        explicit Progress(ScriptedLibraryPrompts* owner) : m_owner(owner) {}
        bool wasCanceled() const override
        {
            // With cancelAfter 2 this turns true once the second label is set; with 0 it is true
            // before the first.
            return m_owner->cancelAfter >= 0 && m_owner->progressLabels.size() >= m_owner->cancelAfter;
        }
        void setLabel(const QString& label) override { m_owner->progressLabels << label; }
        void setValue(int) override {}

    private:
        // Not owned; the prompts object must outlive the dialogs it hands out.
        ScriptedLibraryPrompts* m_owner;
    };
    std::unique_ptr<LibraryExportProgress> progress(QWidget*, const QString& title, const QString&,
                                                    int maximum) override
    {
        asked << QStringLiteral("progress|%1|%2").arg(title).arg(maximum);
        return std::make_unique<Progress>(this);
    }

private:
    // An unscripted question is answered like a closed dialog.
    Answer next() { return answers.isEmpty() ? Answer{-1, std::nullopt} : answers.dequeue(); }
};
