// The library browser's search filter: the text of the search box split into
// terms, all of which a pattern's name must contain.
#pragma once

#include <QString>
#include <QStringList>

class SearchTerms {
public:
    // Splits at every run of white space; answers whether any term remains.
    bool init(const QString& text);
    // True when active and every term occurs in the text, ignoring case.
    // Quotation marks are ordinary characters of a term.
    bool match(const QString& text) const;

    bool active = false;
    QStringList words;
};
