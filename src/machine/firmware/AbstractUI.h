// The firmware's user interface: questions, messages, number entries,
// progress and load displays, prompts. The machine shows them on its
// display; the emulator answers them at once.
#pragma once

// Sets the contract through which callers talk to the user without knowing what answers them.
// Everything except the destructor is pure virtual, so a concrete class must supply every call.
// Progress, load and prompt displays each have a start and a stop call, with the calls that change
// their content in between. UIProgressUpdate is only named here because nothing but pointers to it
// are passed.
class UIProgressUpdate;

class AbstractUI {
public:
    enum NumberType : int {
        NUMBER_PLAIN = 0,
        NUMBER_DISTANCE = 1,
    };

    // Virtual so that an implementation can be deleted through an AbstractUI pointer.
    virtual ~AbstractUI() = default;

    virtual int uiYesNoCancel(const char* title, const char* text) = 0;
    // 2 for retry.
    virtual int uiAbortRetry(const char* title, const char* text) = 0;
    virtual int uiOK(const char* title, const char* text) = 0;
    virtual int uiError(const char* title, const char* text) = 0;
    // The chosen choice, counted from 1.
    virtual int uiSelect(const char* title, const char* text, int count, ...) = 0;
    virtual int uiProgressStart(const char* title, UIProgressUpdate* update, unsigned short periodMs) = 0;
    virtual int uiProgressStartNobar(const char* title, UIProgressUpdate* update, unsigned short periodMs) = 0;
    virtual void uiProgressSetTitle(const char* title) = 0;
    virtual void uiProgressSet(const char* line1, const char* line2, int value) = 0;
    virtual void uiProgressSetText(const char* l1, const char* l2, const char* l3, const char* l4,
                                   const char* l5) = 0;
    virtual int uiProgressStop() = 0;
    // The value and type are non-const references: callers must pass variables of exactly these
    // types, and the implementation can write both.
    virtual int uiNumberEntry(const char* title, const char* text, float& value, NumberType& type) = 0;
    virtual int uiNumberEntry(const char* title, const char* text, int& value, NumberType& type) = 0;
    virtual int uiSerialEntry(const char* title, const char* text, unsigned& serial) = 0;
    virtual int uiLoadStart(const char* title, const char* text) = 0;
    virtual int uiLoadWeight(short weight, signed char trend) = 0;
    virtual int uiLoadStop() = 0;
    virtual void uiPromptStart(const char* title, const char* text) = 0;
    virtual void uiPromptStop() = 0;
    virtual void uiPromptSetTitle(const char* title) = 0;
    virtual void uiPromptSetText(const char* text) = 0;
    virtual int uiPromptRun() = 0;
    virtual void mark() = 0;
    virtual void abort() = 0;
};
