// The maker's web pages that the Help menu opens in the desktop's browser,
// and the one way the program hands an address to the browser.
#pragma once

#include <QString>

#include <functional>

class QUrl;

// Opens the UTF-8 text as an address with the desktop's default handler;
// true when the handler took it.
bool launchURL(const char* url);

class WebLinks {
public:
    // The sites' base addresses, kept here and nowhere else.
    static const char* const forumSite;
    static const char* const storeSite;
    static const char* const homeSite;
    static const char* const accountSite;
    // The About box's credits: the icon collection's page and its licence.
    static const char* const artworkCreditsSite;
    static const char* const ccBy30Licence;

    // The page a web-link action opens, chosen by its object name; an
    // unknown or empty name gives the home page.
    static QString pageFor(const QString& objectName);

    // Replaces the desktop's handler (tests record the addresses instead of
    // starting a browser); an empty function restores the desktop's.
    using Opener = std::function<bool(const QUrl& url)>;
    static void setOpener(Opener opener);
    static bool open(const QUrl& url);
};
