// Questions the older-line firmware would ask on its display and keypad. The
// emulation has no keypad: an answerer the host installs picks the choice,
// and without one the last choice is taken. Nothing is read from a terminal.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace KT {

// Title (without its leading caret) and choices in, choice index out.
using PromptAnswerer = std::function<int(const QString& title, const QStringList& choices)>;
void setPromptAnswerer(PromptAnswerer answerer);

// The code a prompt ends the run with when it is asked a second time: in the
// emulation nothing changes between two askings, so the same answer would
// loop forever.
constexpr uint32_t kPromptRepeated = 99;
constexpr int32_t kPromptRepeatedLine = 2038;

// Asks, logs the question and the answer, and answers the chosen index.
// A prompt asked again in the same run raises kPromptRepeated.
int ui_getSelect(const char* title, std::initializer_list<const char*> choices);

// Forgets the prompts asked so far (a new run).
void resetPrompts();

} // namespace KT
