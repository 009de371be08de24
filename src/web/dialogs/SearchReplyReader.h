// The store search's reply read in one pass over its bytes, without building
// the JSON tree first: the items of its "search" list as the search keeps
// them (id, kind, title), in order.
#pragma once

#include "web/dialogs/PatternQuorrel.h"

#include <QByteArray>
#include <QString>

#include <functional>

class SearchReplyReader {
public:
    struct Item {
        int id = 0;
        PatternQuorrel::ItemEnum kind = PatternQuorrel::Project;
        QString title;
    };

    // Deeper replies are left to the parsed reading (the search list's
    // items sit three levels down).
    static constexpr int MaxDepth = 64;

    // Hands each item of the list to `found`, in order. False when the reply
    // is not one this reader reads exactly as the parsed reply is read: not
    // well-formed, nested deeper than MaxDepth, a repeated "search", "id",
    // "kind" or "title", one of those three of another type than the search
    // keeps (a text id, a numeric kind), any number but a plain integer, or
    // a title holding half of a surrogate pair. The caller then drops what it
    // was handed and reads the parsed reply.
    static bool read(const QByteArray& body, const std::function<void(Item&)>& found);
};
