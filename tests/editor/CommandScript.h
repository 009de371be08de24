// The selection commands' boxes and dialogs answered from a script: every box
// is recorded (kind, title, text) and answered from a queue (true when empty).
#pragma once

#include "editor/CommandDialogs.h"

#include "patterns/Pattern.h"

#include <QList>
#include <QString>

#include <functional>

class ScriptedCommandDialogs : public CommandDialogs {
public:
    ScriptedCommandDialogs() { setInstance(this); }
    ~ScriptedCommandDialogs() override { setInstance(nullptr); }

    struct Box {
        int kind;
        QString title;
        QString text;
    };
    bool message(QWidget*, Kind kind, const QString& title, const QString& text) override
    {
        boxes.append({int(kind), title, text});
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    bool cleanUpPattern(QWidget*, const Pattern& pattern, Pattern* cleaned) override
    {
        ++cleanups;
        return cleanUp ? cleanUp(pattern, cleaned) : false;
    }

    QList<Box> boxes;
    QList<bool> answers;
    int cleanups = 0;
    std::function<bool(const Pattern&, Pattern*)> cleanUp;
};
