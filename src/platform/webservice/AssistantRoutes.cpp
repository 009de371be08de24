#include "platform/webservice/AssistantRoutes.h"

#include "platform/webservice/GenPatternRoutes.h"
#include "platform/webservice/ServiceState.h"

#include <QJsonArray>

const QString AssistantRoutes::Path = QStringLiteral("/gimbelot.php");
const QString AssistantRoutes::SignInError = QStringLiteral("Please sign in");

namespace {

struct Topic {
    const char* word;
    const char* answer;
    const char* highlight; // empty: none
};

// Matched in order against the question in lower case.
const Topic Topics[] = {
    {"drill",
     "Use the Drill tool: click where the hole goes, then set its diameter and depth in the drill dialog.",
     "Drill Tool"},
    {"region",
     "Select the outline, then use Carve Region on the Carving page to clear its inside to the depth you set.",
     "Carve Region"},
    {"text", "Pick the Text tool and click on the board where the lettering starts; type, then choose the font.",
     "Text Tool"},
};

} // namespace

void AssistantRoutes::install(ServiceRoutes& routes)
{
    routes.add("POST", Path, [this](const ServiceCall& c) { return request(c); });
}

ServiceReply AssistantRoutes::request(const ServiceCall& call)
{
    const QJsonObject body = call.json();
    const QString email = GenPatternRoutes::signedInEmail(m_state, body);
    if (email.isEmpty())
        return ServiceReply::json({{QStringLiteral("error"), SignInError}});

    if (body.contains(QStringLiteral("feedback"))) {
        // Ratings are kept by account, with the rated pair; nothing secret.
        const QJsonObject feedback = body.value(QStringLiteral("feedback")).toObject();
        QJsonObject kept = m_state.document(QStringLiteral("assistant"));
        QJsonArray ratings = kept.value(QStringLiteral("ratings")).toArray();
        ratings.append(QJsonObject{{QStringLiteral("account"), email.trimmed().toCaseFolded()},
                                   {QStringLiteral("question"), body.value(QStringLiteral("question"))},
                                   {QStringLiteral("answer"), body.value(QStringLiteral("answer"))},
                                   {QStringLiteral("rating"), feedback.value(QStringLiteral("rating"))},
                                   {QStringLiteral("comment"), feedback.value(QStringLiteral("comment"))}});
        kept.insert(QStringLiteral("ratings"), ratings);
        if (!m_state.store(QStringLiteral("assistant"), kept))
            return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("The rating could not be kept.")}});
        return ServiceReply::json({{QStringLiteral("status"), QStringLiteral("recorded")}});
    }

    const QString question = body.value(QStringLiteral("question")).toString().toLower();
    for (const Topic& topic : Topics)
        if (question.contains(QLatin1String(topic.word))) {
            QJsonObject reply{{QStringLiteral("answer"), QString::fromUtf8(topic.answer)}};
            if (*topic.highlight)
                reply.insert(QStringLiteral("highlight"), QString::fromUtf8(topic.highlight));
            return ServiceReply::json(reply);
        }
    return ServiceReply::json(
        {{QStringLiteral("answer"), QStringLiteral("I can help with boards, carvings, bits and compiling. Ask me, "
                                                   "for example, how to drill a hole or carve a region.")}});
}
