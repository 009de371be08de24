// The catalogue of user messages: a fixed title and a text with numbered
// placeholders for each MessageID. The message boxes that show them live with
// the dialogs; the catalogue itself is plain text so model code can use it.
#pragma once

#include <QString>
#include <QStringList>

using MessageID = int;

class MessageCatalogue {
public:
    static constexpr int Count = 97;

    struct Entry {
        MessageID id;
        QString title;
        QString text;
    };

    // The entry's text with "%1".."%n" filled from `args` split at each colon.
    // A colon written as "\:" belongs to its value (see joinArgs). Each
    // placeholder is filled once, from the template only, so a value that
    // itself holds "%2" is shown as written.
    static QString buildMessage(MessageID id, const QString& args);

    // The argument string for values that may hold colons (paths, error texts).
    static QString joinArgs(const QStringList& values);

    // Empty for an id outside the catalogue or not in use.
    static QString title(MessageID id);
    static QString text(MessageID id);

    // The start-up check: warns about entries whose stored id is not their place.
    static int checkTable(const Entry* table, int count);
};
