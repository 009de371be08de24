// The maker's web pages and the hand-over to the desktop's browser.
#include "mainwindow/WebLinks.h"

#include <QDesktopServices>
#include <QUrl>

// The base addresses end without a slash because pageFor appends a path that begins with one; a
// slash here would be doubled. The credits and licence addresses are complete as they stand.
const char* const WebLinks::forumSite = "https://forum.hobbelstane.com";
const char* const WebLinks::storeSite = "https://store.hobbelstane.com";
const char* const WebLinks::homeSite = "https://www.hobbelstane.com";
const char* const WebLinks::accountSite = "https://account.hobbelstane.com";
const char* const WebLinks::artworkCreditsSite = "https://www.hobbelstane.com/credits/artwork/";
const char* const WebLinks::ccBy30Licence = "https://creativecommons.org/licenses/by/3.0/";

namespace {

// Holds the installed opener in a function-local static, created empty on the first call.
// Returning a reference lets setOpener assign the same object that open reads.
WebLinks::Opener& opener()
{
    static WebLinks::Opener installed;
    return installed;
}

} // namespace

// Compares whole names, case included, so a renamed action falls through to the home page without
// an error.
QString WebLinks::pageFor(const QString& objectName)
{
    if (objectName == QLatin1String("helpForumAction"))
        return QLatin1String(forumSite) + QLatin1Char('/');
    if (objectName == QLatin1String("patternStoreAction"))
        return QLatin1String(storeSite) + QLatin1String("/home.php?cat=295");
    if (objectName == QLatin1String("helpTutorialsAction"))
        return QLatin1String(homeSite) + QLatin1String("/support-page/getting-started/tutorials/");
    if (objectName == QLatin1String("helpWebLoginAction") || objectName == QLatin1String("manageAccountButton"))
        return QLatin1String(accountSite) + QLatin1Char('/');
    return QLatin1String(homeSite) + QLatin1Char('/');
}

void WebLinks::setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

bool WebLinks::open(const QUrl& url)
{
    // An empty std::function tests false here; calling it would throw, so the desktop's handler
    // takes over instead.
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool launchURL(const char* url)
{
    // Goes through open, so an installed opener receives these addresses too.
    return WebLinks::open(QUrl(QString::fromUtf8(url)));
}
