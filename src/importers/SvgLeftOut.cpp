// What a read of an SVG drawing left out.
#include "importers/SvgLeftOut.h"

// Tallies what an SVG import skipped and turns the tally into text for the user. While a drawing
// is read, the reader sets the public fields and calls element() for each thing it passes over.
// lines() then only reads that state, so it belongs after the last element has been handled.
const QString SvgLeftOut::UnreadTransform =
    QStringLiteral("a transform that could not be read (the shape is drawn without it)");
const QString SvgLeftOut::MissingUse = QStringLiteral("a use of an element that is not in the file");

// Searches the list in order, so names stay in the order they were first met and a repeat only
// raises its count. UnreadTransform and MissingUse go through here as names too.
void SvgLeftOut::element(const QString& name)
{
    for (auto& entry : _counts)
        if (entry.first == name) {
            ++entry.second;
            return;
        }
    _counts.append({name, 1});
}

// Each kind of loss gives at most one line, in a fixed order; a drawing read in full gives an
// empty list.
QStringList SvgLeftOut::lines() const
{
    QStringList out;
    if (text)
        out.append(QStringLiteral("text is not imported; convert it to paths"));
    if (!_counts.isEmpty()) {
        QStringList names;
        // An image met three times reads "image (3 times)", one met once just "image".
        for (const auto& [name, count] : _counts)
            names.append(count > 1 ? QStringLiteral("%1 (%2 times)").arg(name).arg(count) : name);
        out.append(QStringLiteral("Not imported, as this reader does not draw them: ") + names.join(u", "));
    }
    if (!clipUnread.isEmpty())
        out.append(
            QStringLiteral("a clip path or mask could not be applied (%1); the shapes it cuts are imported whole")
                .arg(clipUnread));
    if (!clipBounded.isEmpty())
        out.append(clipBounded);
    if (openClipped > 0)
        out.append(QStringLiteral("lines and open paths under a clip path are imported whole"));
    if (masked)
        out.append(QStringLiteral("masks are applied as the outlines of their shapes; their shading is not carved"));
    return out;
}

// The match is exact and case-sensitive, on a name without its prefix: "clipPath" is found,
// "clippath" and "sodipodi:namedview" are not.
bool SvgLeftOut::drawsNothing(QStringView name)
{
    static const QStringList names = {
        QStringLiteral("defs"),           QStringLiteral("symbol"),           QStringLiteral("clipPath"),
        QStringLiteral("mask"),           QStringLiteral("marker"),           QStringLiteral("pattern"),
        QStringLiteral("linearGradient"), QStringLiteral("radialGradient"),   QStringLiteral("meshgradient"),
        QStringLiteral("solidcolor"),     QStringLiteral("hatch"),            QStringLiteral("filter"),
        QStringLiteral("metadata"),       QStringLiteral("title"),            QStringLiteral("desc"),
        QStringLiteral("style"),          QStringLiteral("script"),           QStringLiteral("namedview"),
        QStringLiteral("view"),           QStringLiteral("cursor"),           QStringLiteral("font"),
        QStringLiteral("font-face"),      QStringLiteral("color-profile"),    QStringLiteral("animate"),
        QStringLiteral("animateMotion"),  QStringLiteral("animateTransform"), QStringLiteral("animateColor"),
        QStringLiteral("set"),            QStringLiteral("mpath"),            QStringLiteral("pgf"),
    };
    return names.contains(name);
}
