// Which of the eight font categories a family belongs to: the category table
// resource first, then words in the family's name, then the classification
// fields of the font's OS/2 table. 8 means no category.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class FontCategories {
public:
    FontCategories() = delete;

    enum { SansSerif, Serif, SlabSerif, Script, Blackletter, Monospaced, Hand, Decorative, None };

    // The tool-tip names, in number order.
    static const QStringList& names();
    // The icon resources, in number order.
    static const QStringList& iconResources();

    // The pairs of a table text ("family<TAB>number" a line, "#" comments);
    // a later equal family replaces an earlier one.
    static QHash<QString, int> parseTable(const QByteArray& text);
    // The same rows in file order (a key may repeat).
    static QList<QPair<QString, int>> parseRows(const QByteArray& text);
    // The family's row in ":/Font Categories", also after stripping trailing
    // style words ("bold", "condensed", ...); -1 when none.
    static int fromTable(const QString& family);
    // The rules after the table; `fixedPitch` and `os2` are what the font
    // database says of the family (an empty table skips the OS/2 rules).
    static int fromName(const QString& family, bool fixedPitch, const QByteArray& os2);
    // The category from the OS/2 table alone; -1 when its fields place nothing.
    static int fromOs2(const QByteArray& os2);
    // All rules, with the font database asked for the pitch and the OS/2 table.
    static int category(const QString& family);
};
