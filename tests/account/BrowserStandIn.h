// The user's browser in the account tests: takes the authorisation address
// the program opens and, a turn of the event loop later, plays the consent
// against the stand-in (or hands the address to the test).
#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    // With no action the address is only remembered.
    std::function<void(const QUrl&)> action;
    QUrl opened;
    int opens = 0;

public slots:
    void open(const QUrl& url);
};
