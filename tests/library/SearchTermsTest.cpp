// The library browser's search terms.
#include "library/SearchTerms.h"

#include <gtest/gtest.h>

TEST(SearchTerms, AllTermsMustOccurIgnoringCase)
{
    struct Case {
        const char* terms;
        const char* name;
        bool matches;
    };
    // Terms match anywhere and in any order, and may overlap in the name: "af" and "le" are both
    // found in "Leaf". Quotes are ordinary characters, so "oak leaf" in quotes splits into two
    // terms that each carry a quote. Without a term nothing matches.
    const Case cases[] = {
        {"oak LEAF", "Oak Leaf Border", true},
        {"oak LEAF", "Oak Border", false},
        {"  leaf\t oak \n", "Oak Leaf Border", true},
        {"af le", "Leaf", true},
        {"\"oak leaf\"", "Oak Leaf", false},
        {"\"oak", "\"Oak\" Leaf", true},
        {"", "anything", false},
        {" \t\n ", "anything", false},
    };
    for (const Case& c : cases) {
        SearchTerms terms;
        terms.init(QString::fromUtf8(c.terms));
        EXPECT_EQ(terms.match(QString::fromUtf8(c.name)), c.matches) << c.terms << " / " << c.name;
    }
}

TEST(SearchTerms, SplitsAtRunsOfWhiteSpace)
{
    SearchTerms terms;
    EXPECT_TRUE(terms.init(" oak  \"leaf\" "));
    EXPECT_EQ(terms.words, QStringList({"oak", "\"leaf\""}));
    // A second init on the same object must drop the words of the first.
    EXPECT_FALSE(terms.init("   "));
    EXPECT_FALSE(terms.active);
    EXPECT_TRUE(terms.words.isEmpty());
}
