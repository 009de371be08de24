/*
 * Keeps one registration in a plain static pointer that post reads on each call, so a replacement
 * takes effect with the next message.
 */
#include "board/BoardMessages.h"

#include <QDebug>

namespace {
BoardMessages* installed = nullptr;
}

BoardMessages::~BoardMessages()
{
    // Only the registered instance clears the pointer; destroying a replaced one leaves its
    // successor installed.
    if (installed == this)
        installed = nullptr;
}

void BoardMessages::setInstance(BoardMessages* messages)
{
    installed = messages;
}

BoardMessages* BoardMessages::instance()
{
    return installed;
}

void BoardMessages::post(Kind kind, MessageID id, const QString& args, bool overMainWindow)
{
    if (installed) {
        installed->show(kind, id, args, overMainWindow);
        return;
    }
    qWarning("%s: %s", qPrintable(MessageCatalogue::title(id)),
             qPrintable(MessageCatalogue::buildMessage(id, args)));
}
