// What the store's template listing and downloads are worth to the program:
// the listing read into items, the addresses it may fetch, a download checked
// to be a project before anything is written, and a file name that takes no
// other template's place. Replies come from the network: nothing is trusted.
#pragma once

#include "templates/TemplateInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class TemplateStore {
public:
    struct Item {
        int id = 0;
        QString title;
        QString price;
        bool owned = false;
        bool licensed = false;
        QString storeUrl;
        QString thumb;
        bool draft = false;
    };

    struct Listing {
        bool ok = false;
        bool released = false;
        QList<Item> items;
    };

    // Caps on what a reply may bring: bodies past them are dropped unread.
    static constexpr qint64 MaxListingBytes = qint64(8) << 20;
    static constexpr qint64 MaxPictureBytes = qint64(8) << 20;
    static constexpr qint64 MaxDownloadBytes = qint64(256) << 20;
    // The most items a listing shows.
    static constexpr int MaxItems = 2000;

    TemplateStore() = delete;

    // The listing reply; `ok` false for anything but a JSON object whose "ok"
    // is true.
    static Listing parseListing(const QByteArray& body);
    // The second line a store entry shows under its title.
    static QString priceLine(const Item& item);
    // An address from a reply the program may fetch or open: http or https
    // with a host, never file:, qrc: or data:.
    static bool fetchable(const QUrl& url);

    // Whether a download is a project this program reads: the header of a
    // project file and a board that loads from memory. False with the reason.
    static bool isProject(const QByteArray& body, QString* reason);
    // The template a download describes: its manifest (Base64, validated as
    // any manifest from outside), the title when it names none, "Other" when
    // it has no category.
    static TemplateInfo describe(const QByteArray& manifestBase64, const QString& title);
    // A project path "<folder>/<slug>.tvn", or "<slug> (N).tvn" for N from 2
    // to 999, whose base no other template uses: none of ".tvn", ".json",
    // ".png" or ".jpg" of it exists. Empty when all are taken.
    static QString freeProjectPath(const QString& folder, const QString& slug);
    // The reason a refused download gives: the body's "error", else
    // "the store answered N".
    static QString refusal(int status, const QByteArray& body);
};
