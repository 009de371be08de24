// The catalogue messages the board shows itself (a board too thick to cut,
// through cuts the bit cannot reach). The board's dialogs library implements
// it and installs it at start-up; without one the message only goes to the
// log.
#pragma once

#include "core/MessageCatalogue.h"

#include <QString>

class BoardMessages {
public:
    enum Kind { Information, Warning };

    virtual ~BoardMessages();

    // Not owned; null removes the registration.
    static void setInstance(BoardMessages* messages);
    static BoardMessages* instance();

    // Shows the message; overMainWindow: parented to the main window,
    // otherwise to none.
    virtual void show(Kind kind, MessageID id, const QString& args, bool overMainWindow) = 0;

    // Shows through the installed instance, or logs the text without one.
    static void post(Kind kind, MessageID id, const QString& args, bool overMainWindow);
};
