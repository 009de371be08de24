/*
 * Remembers title and choices of each question asked, raises on a repeat, and otherwise lets the
 * installed answerer choose.
 */
#include "machine/firmware-kt/Prompt.h"

#include "machine/firmware-kt/Emulator.h"

#include <QMutex>
#include <QSet>

namespace KT {

namespace {
// The host may install its answerer from another thread than the emulation's.
QMutex s_answererMutex;
PromptAnswerer s_answerer;
// Not covered by the mutex, so asking and resetPrompts belong on one thread.
QSet<QString> s_asked;

PromptAnswerer answerer()
{
    // Returns a copy, so the answerer runs with the lock released and may install another.
    QMutexLocker lock(&s_answererMutex);
    return s_answerer;
}
} // namespace

void setPromptAnswerer(PromptAnswerer answerer)
{
    QMutexLocker lock(&s_answererMutex);
    s_answerer = std::move(answerer);
}

void resetPrompts() { s_asked.clear(); }

int ui_getSelect(const char* title, std::initializer_list<const char*> choices)
{
    QString text = QString::fromLatin1(title ? title : "");
    if (text.startsWith(QLatin1Char('^')))
        text.remove(0, 1);
    QStringList options;
    for (const char* c : choices)
        options << QString::fromLatin1(c ? c : "");
    const int count = int(options.size());

    // The same title with other choices counts as a new question.
    const QString key = text + QLatin1Char('\n') + options.join(QLatin1Char('\n'));
    if (s_asked.contains(key)) {
        qInfo("UI: %s: asked again, the run ends", qPrintable(text));
        exthrow(kPromptRepeated, kPromptRepeatedLine);
    }
    s_asked.insert(key);

    // An index out of range also falls back to the last choice.
    int choice = count - 1;
    if (const PromptAnswerer ask = answerer()) {
        const int answer = ask(text, options);
        if (answer >= 0 && answer < count)
            choice = answer;
    }
    qInfo("UI: %s: %s", qPrintable(text), count > 0 ? qPrintable(options[choice]) : "");
    return choice;
}

} // namespace KT
