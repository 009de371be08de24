// The program's font service: registers the fonts shipped with the program
// and those the user downloaded (both cleared for commercial use), knows the
// catalogue of families the web font service offers, and fetches one family
// from that service on demand.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

class FontInstaller {
public:
    FontInstaller() = delete;

    // Registers the shipped and the downloaded fonts; the number registered.
    static int loadInstalledFonts();
    // Registers one file and marks its families commercial-safe; the font id,
    // negative when the font database refuses the file.
    static int addCommercialFont(const QString& path);
    static bool isCommercialSafe(const QString& family);
    // The library folder's "Fonts", created when missing.
    static QString userFontsDir();
    static QStringList installedFamiliesLower();
    static bool isDownloaded(const QString& family);
    static bool isInCatalog(const QString& family);
    // Fetches the family from the web font service, saves and registers it;
    // false with the reason in `error` (when given).
    static bool downloadFamily(const QString& family, QString* error = nullptr);

    // The family's file name without extension: only A-Z, a-z, 0-9, space,
    // "_" and "-" are kept, then trimmed.
    static QString fileStem(const QString& family);
    // The family as it goes into the style-sheet query: spaces become "+",
    // every character but ASCII letters, digits, "_" and "-" is
    // percent-encoded (as UTF-8), so no name can add or end a query field.
    static QString queryFamily(const QString& family);
    // The style-sheet address asked for a family.
    static QUrl styleSheetUrl(const QString& family);
    // The first "url(...)" of a style sheet naming a ".ttf" file under the
    // font-file host; empty when there is none.
    static QString fontFileAddress(const QString& styleSheet, const QString& fileHost);
    // The families of a catalogue text (one "family<TAB>category" a line,
    // "#" comments), lower-cased and trimmed.
    static QSet<QString> parseCatalog(const QByteArray& text);

    // Settings keys of the two hosts (defaults: the public web font service).
    static const char* const StyleSheetHostKey; // "fonts/styleSheetHost"
    static const char* const FontFileHostKey;   // "fonts/fontFileHost"
    static QString styleSheetHost();
    static QString fontFileHost();

    // The longest wait for each of the two requests (30 s unless changed).
    static void setRequestTimeout(int milliseconds);
    static int requestTimeout();
    // Replaces the application folder in the shipped-font search (tests);
    // empty restores it.
    static void setApplicationFolder(const QString& folder);
};
