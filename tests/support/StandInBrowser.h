// Plays the user's browser against the stand-in's identity provider: opens
// the authorisation address, presses Allow or Deny on its page and follows
// the redirect into the program's loopback listener.
#pragma once

#include <QString>
#include <QUrl>

namespace StandInBrowser {

// The redirect address the consent page sends the browser to; empty (with
// the page's text in `page`) when the provider refused the request.
QUrl consent(const QUrl& authorisation, bool allow, QString* page = nullptr);
// Consents and fetches the redirect address; the loopback listener's page,
// or empty when there was none.
QString signIn(const QUrl& authorisation, bool allow);

} // namespace StandInBrowser
