/*
 * Remembers and counts each opened address, then runs the action once open() has returned.
 */
#include "BrowserStandIn.h"

#include <QTimer>

void BrowserStandIn::open(const QUrl& url)
{
    opened = url;
    ++opens;
    if (action)
        QTimer::singleShot(0, this, [this, url] { action(url); });
}
