/*
 * Sorts a font family into a category by asking several sources in turn and stopping at the first
 * that answers. category() tries the resource table, then collects the pitch and the raw OS/2
 * bytes and passes them to fromName(), which calls fromOs2() between its own word tests. Between
 * these steps -1 means "no answer, go on", while None is the final answer when nothing matched.
 * The table is parsed on the first lookup and then kept for the life of the process.
 */
#include "text/FontCategories.h"

#include "text/TextResources.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>

namespace {

// If the resource can't be opened, the empty hash is what gets kept: later lookups all miss and
// the rules in fromName() decide alone.
const QHash<QString, int>& table()
{
    static const QHash<QString, int> rows = [] {
        textInitResources();
        QFile file(QStringLiteral(":/Font Categories"));
        if (!file.open(QIODevice::ReadOnly))
            return QHash<QString, int>();
        return FontCategories::parseTable(file.readAll());
    }();
    return rows;
}

// Plain, case-sensitive substring search: the caller lower-cases the text, the words must be
// written in lower case, and a word also matches inside a longer one.
bool containsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace

const QStringList& FontCategories::names()
{
    static const QStringList list{QStringLiteral("Sans Serif"), QStringLiteral("Serif"),
                                  QStringLiteral("Slab Serif"), QStringLiteral("Script"),
                                  QStringLiteral("Blackletter"), QStringLiteral("Monospaced"),
                                  QStringLiteral("Hand"),       QStringLiteral("Decorative")};
    return list;
}

const QStringList& FontCategories::iconResources()
{
    static const QStringList list = [] {
        QStringList icons;
        for (const QString& name : names())
            icons.append(QStringLiteral(":/Font Cat ") + name);
        return icons;
    }();
    return list;
}

// Rows without a tab, or with nothing before it, are skipped. Trimming both halves also takes off
// the "\r" of a CRLF file, so "arial\t0\r" gives ("arial", 0). The number's range isn't checked
// here.
QList<QPair<QString, int>> FontCategories::parseRows(const QByteArray& text)
{
    QList<QPair<QString, int>> rows;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(tab)).trimmed();
        bool ok = false;
        const int value = QString::fromUtf8(line.mid(tab + 1)).trimmed().toInt(&ok, 10);
        if (ok && !key.isEmpty())
            rows.append({key, value});
    }
    return rows;
}

QHash<QString, int> FontCategories::parseTable(const QByteArray& text)
{
    QHash<QString, int> rows;
    for (const auto& [key, value] : parseRows(text))
        rows.insert(key, value);
    return rows;
}

// The family is lower-cased but the table's keys are not, so only rows written in lower case can
// match. Style words come off the end one at a time with a lookup after each: "Foo Bold Condensed"
// tries "foo bold condensed", "foo bold", then "foo".
int FontCategories::fromTable(const QString& family)
{
    static const QStringList styleWords{
        "thin",      "hairline", "extralight",    "ultralight",     "light",    "regular", "normal",
        "book",      "roman",    "medium",        "semibold",       "demibold", "demi",    "bold",
        "extrabold", "ultrabold", "black",        "heavy",          "italic",   "oblique", "condensed",
        "semicondensed", "extracondensed", "narrow", "wide",        "expanded", "semiexpanded", "extended",
        "semilight", "mt",       "std",           "pro",            "itc",      "let",     "sc"};
    const QHash<QString, int>& rows = table();
    QString key = family.toLower().trimmed();
    if (const auto it = rows.constFind(key); it != rows.constEnd())
        return it.value();
    for (;;) {
        const qsizetype space = key.lastIndexOf(QLatin1Char(' '));
        if (space <= 0)
            break;
        if (!styleWords.contains(key.mid(space + 1)))
            break;
        key = key.left(space).trimmed();
        if (const auto it = rows.constFind(key); it != rows.constEnd())
            return it.value();
    }
    return -1;
}

// Byte 30 is the high byte of the family class, and bytes 32 to 41 are the PANOSE digits, hence
// the minimum of 42 bytes. A shorter table keeps the starting values, which match no rule and end
// in -1.
int FontCategories::fromOs2(const QByteArray& os2)
{
    int familyClass = -1;
    int kind = 0;
    int serifStyle = 0;
    bool mono = false;
    if (os2.size() >= 42) {
        familyClass = uchar(os2[30]);
        kind = uchar(os2[32]);
        serifStyle = uchar(os2[33]);
        mono = uchar(os2[35]) == 9;
    }
    // Pitch is tested first, so a fixed-pitch slab face counts as Monospaced.
    if (mono)
        return Monospaced;
    if (kind == 3 || familyClass == 10)
        return Script;
    if (kind == 4 || familyClass == 9)
        return Decorative;
    if (familyClass == 4 || familyClass == 5)
        return SlabSerif;
    if (familyClass == 1 || familyClass == 2 || familyClass == 3 || familyClass == 7)
        return Serif;
    if (familyClass == 8)
        return SansSerif;
    // PANOSE serif styles are used only when the family class settled nothing; styles 0 and 1 fall
    // through to -1.
    if (kind == 2) {
        if (serifStyle >= 2 && serifStyle <= 10)
            return Serif;
        if (serifStyle >= 11 && serifStyle <= 15)
            return SansSerif;
    }
    return -1;
}

// The order of the tests decides names that fit several: "Comic Sans MS" is Hand because "comic"
// is tested before "sans".
int FontCategories::fromName(const QString& family, bool fixedPitch, const QByteArray& os2)
{
    const QString name = family.toLower();
    if (containsAny(name, {"fraktur", "blackletter", "black letter", "old english", "textur", "unifraktur",
                           "cloister", "goudy text", "lombardic", "germanica", "gotisch", "schwaben"}))
        return Blackletter;
    if (fixedPitch)
        return Monospaced;
    if (containsAny(name, {"comic", "marker", "handwrit", "hand-writ", "brush", "sketch", "scrawl", "chalk",
                           "crayon", "doodle", "casual", "scribble", "felt"}))
        return Hand;
    // The word boundary lets "Segoe Script" match but not "Manuscript".
    static const QRegularExpression script(QStringLiteral("\\bscript"));
    if (script.match(name).hasMatch() ||
        containsAny(name, {"calligr", "cursive", "dancing", "pacifico", "allura", "sacramento", "satisfy",
                           "tangerine", "great vibes", "parisienne", "kaushan", "courgette", "cookie",
                           "yellowtail", "lobster", "pinyon", "italianno", "niconne", "pattaya"}))
        return Script;
    if (containsAny(name, {"slab", "rockwell", "clarendon", "memphis", "egyptienne", "bitter", "arvo", "aleo",
                           "rokkitt", "kreon", "zilla"}))
        return SlabSerif;
    if (containsAny(name, {"stencil", "shadow", "outline", "distress", "grunge", "western", "ornament",
                           "decorative", "circus", "tattoo", "jigsaw", "bungee", "monoton", "fascinate",
                           "emboss"}))
        return Decorative;
    // The font's own classification ranks below the telling words above but above the generic
    // "sans", "serif" and "mono" below.
    if (const int os2Category = fromOs2(os2); os2Category >= 0)
        return os2Category;
    if (name.contains(QLatin1String("sans")))
        return SansSerif;
    // Has to follow the "sans" test, since "sans serif" contains both words.
    if (name.contains(QLatin1String("serif")))
        return Serif;
    if (name.contains(QLatin1String("mono")))
        return Monospaced;
    return None;
}

int FontCategories::category(const QString& family)
{
    // 0 is a real category (SansSerif), so a hit is tested with >= 0.
    if (const int fromRows = fromTable(family); fromRows >= 0)
        return fromRows;
    QByteArray os2;
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    // Qt may substitute another face for a family it can't find; comparing the names keeps that
    // face's OS/2 table from classifying this family.
    if (raw.isValid() && raw.familyName().compare(family, Qt::CaseInsensitive) == 0)
        os2 = raw.fontTable("OS/2");
    return fromName(family, QFontDatabase::isFixedPitch(family), os2);
}
