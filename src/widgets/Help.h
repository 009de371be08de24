// Opens the support site in the user's browser at the page, or the site
// search, that belongs to the dialog or command the user asked help from.
#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

class Help {
public:
    enum Topic {
        GettingStarted = 0,
        UseJig = 1,
        ChooseMachine = 2,
        KeepUnderRollers = 3,
        MarginRequired = 4,
        NeedJig = 5,
        RotaryBoard = 6,
        ModelImport = 7,
        ModelSlicing = 8,
        DxfStart = 9,
        Tutorials = 10,
        DrillTool = 11,
        Keyhole = 12,
        TracingImage = 13,
        PocketRegion = 14,
        Puff = 15,
        NewBoard = 16,
        Offset = 17,
        CarvingCut = 18,
        Unused = 19,
        Surface = 20,
        PathOffset = 21,
    };

    // A text beginning with "/" is a page path, any other text a search term.
    static const QMap<int, QString> _topicList;

    // The support site's root address (a setting).
    static QString baseAddress();
    static const char* const baseAddressKey;
    static const char* const defaultBaseAddress;

    // The address a topic opens; a topic without an entry opens the root.
    static QUrl urlFor(int topic, const QString& base = baseAddress());
    static bool showTopic(Topic topic);
};
