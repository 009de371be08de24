// What the board view's selection commands (cut-outs, booleans, mirror, crop,
// clean-up, slicing) ask of the user: message boxes with the command's own
// title and text, and the relief clean-up dialog. A built-in answer shows
// real boxes and the real dialog; tests install a scripted one.
#pragma once

#include <QString>

class Pattern;
class QWidget;

class CommandDialogs {
public:
    enum Kind { Warning = 0, Question = 1, Information = 2 };

    virtual ~CommandDialogs();
    // Never null: the built-in answer when none is installed.
    static CommandDialogs* instance();
    // Not owned; null goes back to the built-in answer.
    static void setInstance(CommandDialogs* dialogs);

    // A modal box titled `title`: Warning and Information with one OK button
    // (the answer is true), Question with Yes and No (true only for Yes).
    virtual bool message(QWidget* parent, Kind kind, const QString& title, const QString& text);
    // The relief clean-up dialog on a copy of the pattern; true, with the
    // cleaned relief in `cleaned`, only when accepted after a change.
    virtual bool cleanUpPattern(QWidget* parent, const Pattern& pattern, Pattern* cleaned);
};
