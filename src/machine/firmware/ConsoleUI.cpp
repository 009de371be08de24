/*
 * Answers yes/no and error prompts at once from stored values and sends the error text to a
 * replaceable sink.
 */
#include "machine/firmware/ConsoleUI.h"

#include <QtGlobal>

namespace {
void logSink(const QString& line) { qWarning("%s", qPrintable(line)); }
} // namespace

ConsoleUI::ConsoleUI() : _sink(logSink) {}

ConsoleUI::ConsoleUI(Sink sink, Answers answers) : _answers(answers) { setSink(std::move(sink)); }

// An empty function falls back to the log, so uiError can call _sink unchecked.
void ConsoleUI::setSink(Sink sink) { _sink = sink ? std::move(sink) : Sink(logSink); }

int ConsoleUI::uiYesNo(const char*, const char*) { return _answers.yesNo; }

int ConsoleUI::uiError(const char* title, const char* text)
{
    if (title && text)
        _sink(QStringLiteral("Error: %1 : %2").arg(QString::fromUtf8(title), QString::fromUtf8(text)));
    return _answers.error;
}
