// The thin bar above the side panel's tabs: the button that starts an AI
// pattern, and the account's AI credits (or a link to sign in or to buy
// credits), asked of the AI relief service at start, every five minutes and
// whenever the window asks. A refresh queued or timed after the account or
// the web client it was made with went away (the end of the program, a
// window closed late) asks nothing, and the timer stops.
#pragma once

#include "web/NetworkManager.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class AccountManager;
class QLabel;
class QTimer;
class QToolButton;

class AiCreditsBar : public QWidget, public NetworkResponse {
    Q_OBJECT
public:
    static constexpr int RefreshMs = 300000;
    static constexpr int BalanceTimeout = 30;
    // The store's page for buying AI credits (below its site address).
    static const char* const CreditPagePath; // "/product/ai-design-credits/"

    explicit AiCreditsBar(QWidget* parent = nullptr);
    ~AiCreditsBar() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl, QString) override {}

    void openBuyUrl();
    void applyState();
    static QString creditPage();

    // What the tests look at.
    QToolButton* button() const { return generateButton; }
    QLabel* label() const { return creditLabel; }
    QTimer* refreshTimer() const { return m_timer; }
    bool showsLink() const { return linkMode; }

public slots:
    // A slot: the AI dialog's balance reaches the bar while it runs.
    void setBalance(double balance);
    void refresh();
    void onButton();

signals:
    void generateClicked();
    void signInClicked();

private:
    void linkActivated(const QString& link);
    // Whether what the bar was made with is still there.
    bool reachable() const;

    QToolButton* generateButton = nullptr;
    QLabel* creditLabel = nullptr;
    QTimer* m_timer = nullptr;
    QPointer<NetworkManager> m_network;
    // The account of the process when the bar was made, if there was one.
    QPointer<AccountManager> m_account;
    bool m_hadAccount = false;
    QUrl balanceUrl;
    QString buyCreditsUrl;
    double creditBalance = -1;
    qint32 accountUid = -1;
    bool linkMode = false;
    bool balanceRetried = false;
};
