// The user interface the emulator gives the firmware: every question gets
// its answer at once (by default the one that lets the program run on), and
// only errors are shown, written to an output sink (by default the program's
// log). Nothing waits for a person or needs a terminal.
#pragma once

#include "machine/firmware/AbstractUI.h"

#include <QString>

#include <functional>

// The answer of each kind of question.
struct ConsoleAnswers {
    int yesNo = 1;
    int yesNoCancel = 1;
    int abortRetry = 0;
    int ok = 1;
    int error = 1;
    int select = 1;
    int numberEntry = 1;
    int serialEntry = 1;
    int load = 1;
    int promptRun = 1;
};

class ConsoleUI : public AbstractUI {
public:
    using Answers = ConsoleAnswers;
    using Sink = std::function<void(const QString& line)>;

    ConsoleUI();
    explicit ConsoleUI(Sink sink, Answers answers = Answers());

    void setAnswers(const Answers& answers) { _answers = answers; }
    const Answers& answers() const { return _answers; }
    void setSink(Sink sink);

    int uiYesNo(const char* title, const char* text);
    int uiYesNoCancel(const char*, const char*) override { return _answers.yesNoCancel; }
    int uiAbortRetry(const char*, const char*) override { return _answers.abortRetry; }
    int uiOK(const char*, const char*) override { return _answers.ok; }
    // Writes "Error: TITLE : TEXT" when both are given.
    int uiError(const char* title, const char* text) override;
    int uiSelect(const char*, const char*, int, ...) override { return _answers.select; }
    // The progress callback is never called.
    int uiProgressStart(const char*, UIProgressUpdate*, unsigned short) override { return 0; }
    int uiProgressStartNobar(const char*, UIProgressUpdate*, unsigned short) override { return 0; }
    void uiProgressSetTitle(const char*) override {}
    void uiProgressSet(const char*, const char*, int) override {}
    void uiProgressSetText(const char*, const char*, const char*, const char*, const char*) override {}
    int uiProgressStop() override { return 0; }
    // The entries leave the value unchanged.
    int uiNumberEntry(const char*, const char*, float&, NumberType&) override { return _answers.numberEntry; }
    int uiNumberEntry(const char*, const char*, int&, NumberType&) override { return _answers.numberEntry; }
    int uiSerialEntry(const char*, const char*, unsigned&) override { return _answers.serialEntry; }
    int uiLoadStart(const char*, const char*) override { return _answers.load; }
    int uiLoadWeight(short, signed char) override { return _answers.load; }
    int uiLoadStop() override { return _answers.load; }
    void uiPromptStart(const char*, const char*) override {}
    void uiPromptStop() override {}
    void uiPromptSetTitle(const char*) override {}
    void uiPromptSetText(const char*) override {}
    int uiPromptRun() override { return _answers.promptRun; }
    void mark() override {}
    void abort() override {}

private:
    Sink _sink;
    Answers _answers;
};
