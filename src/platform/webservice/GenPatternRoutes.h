// The AI relief service of the stand-in, "/genpattern_stl.php": the credit
// balance and prices, pictures from a description and their changes, 3-D
// models and line drawings as pending tasks that finish after a poll, the
// model downloads, the re-trace of a line drawing's area, and the one-shot
// regenerate request of the import dialogs. Requests carry the account token
// and computer id; an unknown token is refused with a "sign in" text, and a
// request the account's credits do not cover with "insufficient_tokens".
// What it sends back it draws itself: a small relief mesh (STL or 3MF), grey
// PNG height maps and pictures, SVG outlines.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

class ServiceState;

class GenPatternRoutes {
public:
    static const QString Path;        // "/genpattern_stl.php"
    static const QString ModelPrefix; // "/genpattern_stl.php/model/": finished models
    static const QString BuyPath;     // "/ai-credits": where credits are bought
    static const QString SignInError; // the refusal of an unknown token
    // The demo account's credits when it first asks; other accounts start
    // with none.
    static constexpr double DemoBalance = 40;
    static constexpr double CostImage = 1;
    static constexpr double CostRefine = 1;
    static constexpr double Cost3d = 8;
    static constexpr double CostLineArt = 8;
    // A task answers "pending" to this many polls, then it is finished.
    static constexpr int PendingPolls = 1;

    // `base` gives the stand-in's own address for the links it hands out.
    GenPatternRoutes(ServiceState& state, std::function<QUrl()> base) : m_state(state), m_base(std::move(base)) {}

    void install(ServiceRoutes& routes);

    // The account e-mail of the request's "token" and "cid"; empty when they
    // are no sign-in (also for the assistant, which shares the tokens).
    static QString signedInEmail(const ServiceState& state, const QJsonObject& request);

    // What the service draws, usable on their own.
    static QByteArray reliefStl();
    static QByteArray relief3mf();
    // An 8-bit grey PNG (a height map or a drawing's source picture).
    static QByteArray greyPng(int width, int height, unsigned seed);
    // An RGB PNG picture.
    static QByteArray picturePng(int width, int height, unsigned seed);
    static QByteArray outlineSvg(unsigned seed);

private:
    enum TaskKind { HitemTask, Prediction, LineArtPrediction };
    struct Task {
        TaskKind kind = HitemTask;
        bool format3mf = false;
        int polls = 0;
    };
    struct Account {
        QString key; // empty: the token is not an account's
        int uid = 0;
        double balance = 0;
    };

    ServiceReply request(const ServiceCall& call);
    ServiceReply model(const ServiceCall& call) const;
    ServiceReply buyPage(const ServiceCall& call) const;

    // The account the token signs in, made on its first request.
    Account account(const QJsonObject& request);
    // Takes the price from the account, or gives the refusal to send.
    bool charge(Account& account, double price, QJsonObject* refusal);
    QJsonObject withBalance(QJsonObject reply, const Account& account) const;
    ServiceReply picture(const QJsonObject& request, Account& account, bool edit);
    ServiceReply submit(const QJsonObject& request, Account& account, TaskKind kind);
    ServiceReply poll(const QString& id, TaskKind kind, const Account& account);
    ServiceReply retrace(const QJsonObject& request) const;
    ServiceReply regenerate(const QJsonObject& request, Account& account);
    QString newId(const char* prefix);

    ServiceState& m_state;
    std::function<QUrl()> m_base;
    QHash<QString, Task> m_tasks;
    QSet<QString> m_images; // the handles of pictures handed out
    unsigned m_serial = 0;
};
