/*
 * Turns the numbered answers of a sign into its starting size, its build and the texts shown for
 * them. Placement and style are indexes into the constant tables, checked against the counts
 * before use, so an unknown number falls back instead of reading past a table. A placement sets
 * the size, and chooseApproach() derives the build from it; code that changes width or height
 * afterwards must call chooseApproach() again. summary() joins the labels through fillOnce().
 */
#include "templates/SignSpec.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

// Translates at the moment of the call, so the tables can hold plain literals that are built
// before a translator is installed.
QString signTr(const char* text)
{
    return QCoreApplication::translate("SignSpec", text);
}

struct Placement {
    const char* label;
    double width, height, thickness;
};

// The row's position is the placement number, so rows must not be reordered.
const Placement placements[SignSpec::PlacementCount] = {
    {"Wall plaque", 12, 8, 0.75},   {"Storefront / hanging sign", 36, 12, 1.0}, {"Yard / address sign", 18, 10, 0.75},
    {"Door / room name", 10, 4, 0.5}, {"Desk nameplate", 8, 3, 0.75},            {"Other", 12, 8, 0.75},
};

const char* const styleChoices[SignSpec::StyleCount] = {"Realistic", "Artistic", "Rustic (hand-carved wood)",
                                                         "Modern (clean, minimalist)", "Elegant (ornate)"};
const char* const styleKeywords[SignSpec::StyleCount] = {"realistic", "artistic", "rustic hand-carved wood",
                                                          "clean modern minimalist", "elegant ornate"};

QString inches(double value)
{
    return QString::number(value, 'g', 3);
}

// Fills %1, %2, ... of `pattern` in one pass, so a value that holds "%3"
// (the sign's own text, say) stays as it is.
QString fillOnce(const QString& pattern, const QStringList& values)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            qsizetype j = i + 1;
            // With two values "%10" gives value 1 and then "0", since 10 exceeds the count; "%3"
            // and "%0" name no value and are copied as they stand.
            int n = 0;
            // The longest number that names a value: "%10" is the tenth.
            while (j < pattern.size() && pattern[j].isDigit() && n * 10 + pattern[j].digitValue() <= values.size()) {
                n = n * 10 + pattern[j].digitValue();
                ++j;
            }
            if (n >= 1) {
                out += values[n - 1];
                i = j - 1;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

} // namespace

// An unknown placement keeps the present size, but the approach is still chosen for it.
void SignSpec::applyPlacementDefaults()
{
    if (placement >= 0 && placement < PlacementCount) {
        width = placements[placement].width;
        height = placements[placement].height;
        thickness = placements[placement].thickness;
    }
    chooseApproach();
}

void SignSpec::chooseApproach()
{
    if (approach == Layered)
        return;
    // A 36 x 12 sign has a shorter side of 12 and stays single; 36 x 20 is tiled. Exactly 15.5
    // still fits.
    approach = std::min(width, height) > maxBoardWidthIn ? Tiled : Single;
}

QString SignSpec::placementLabel(int placement)
{
    return signTr(placement >= 0 && placement < PlacementCount ? placements[placement].label : "Other");
}

QString SignSpec::placementLabel() const
{
    return placementLabel(placement);
}

QString SignSpec::approachLabel() const
{
    switch (approach) {
    case Tiled: return signTr("Tiled (split across boards)");
    case Layered: return signTr("Layered (stacked pieces)");
    default: return signTr("Single carving");
    }
}

QString SignSpec::approachReason() const
{
    switch (approach) {
    case Single: return fillOnce(signTr("Fits your machine in one piece (%1\" x %2\")."), {inches(width), inches(height)});
    case Tiled:
        return fillOnce(signTr("The short side (%1\") is wider than the machine's %2\", so the design is split across boards "
                       "you assemble."),
                    {inches(std::min(width, height)), inches(maxBoardWidthIn)});
    case Layered: return signTr("Built from stacked pieces for a dimensional, raised-layer look.");
    default: return QString();
    }
}

QString SignSpec::styleChoice(int style)
{
    return style >= 0 && style < StyleCount ? signTr(styleChoices[style]) : QString();
}

// This keyword is not translated, unlike styleChoice(), and an unknown style gives "rustic" where
// that gives an empty text.
QString SignSpec::styleKeyword() const
{
    return style >= 0 && style < StyleCount ? QString::fromLatin1(styleKeywords[style]) : QStringLiteral("rustic");
}

QString SignSpec::summary() const
{
    QString art;
    if (artwork == AiArtwork)
        art = fillOnce(signTr("AI artwork: \"%1\""),
                   {artworkDescription.isEmpty() ? signTr("(none described)") : artworkDescription.toHtmlEscaped()});
    else if (artwork == LibraryArtwork)
        art = signTr("Library artwork");
    else
        art = signTr("Text only");
    const QString second = secondLine.isEmpty() ? QString() : QStringLiteral(" / ") + secondLine.toHtmlEscaped();
    // The user's texts are escaped because the result is rich text. The pattern needs ten values
    // in this order, as "%10" is read as the tenth only when there are ten.
    return fillOnce(signTr("<b>Text:</b> %1%2<br><b>Location:</b> %3<br><b>Size:</b> %4\" x %5\" x %6\"<br><b>Build:</b> "
                   "%7 -- %8<br><b>Artwork:</b> %9<br><b>Style:</b> %10"),
                {mainText.toHtmlEscaped(), second, placementLabel(), inches(width), inches(height), inches(thickness),
                 approachLabel(), approachReason(), art, styleKeyword()});
}
