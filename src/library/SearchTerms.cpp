// Search terms of the library browser.
#include "library/SearchTerms.h"

#include <QRegularExpression>

bool SearchTerms::init(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    words = text.split(blanks, Qt::SkipEmptyParts);
    active = !words.isEmpty();
    return active;
}

bool SearchTerms::match(const QString& text) const
{
    // With no words the loop below would accept every text, so an inactive filter is turned away
    // first.
    if (!active)
        return false;
    // Order does not matter: "oak leaf" matches "Leafy Oak".
    for (const QString& word : words) {
        if (!text.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}
