#include "platform/webservice/NewsRoutes.h"

#include "platform/webservice/ServiceState.h"

#include <QJsonArray>

const QString NewsRoutes::Path = QStringLiteral("/api.php/Article");
const QString NewsRoutes::Document = QStringLiteral("news");

namespace {

const char* const Banner =
    "iVBORw0KGgoAAAANSUhEUgAAATYAAABkCAIAAACD74u2AAAEJ0lEQVR42u3dwW3cMBAF0N9XLikh5aSI9BIXkapyyjWA7bUorcjP"
    "xQN8NIiHv+LAM6a4efv5/cOfP79+fPhz/Zc/+30SEpL3vxy5kJA0SyIXEpJmSeRCQtIsiVxISJolkQsJSbMkciEhaZZELiQkzZLI"
    "hYSkWRK5kJA0SyIXEpJmSeRCQtIsiVxISJolkQsJSbMkciEhaZZELiQkzZLIhYSkWRK5kJA0SyIXEpJmSeRCQtIsiVxISJolkQsJ"
    "SbMkciEhaZZELiQkzZLIhYSkWRK5kJA0SyIXEpJmSeRCQtIsiVxISJolkQsJSbMkciEhaZZkoebv72+f/VyRPFj2wcpHFv9y5dOZ"
    "HFn5XCZXVn68+MGVT2RyfOXRTK6vPH8nZ6HmQVhXFn/8MdxUU4ZWfr/4iZWXFKyhlU8/J08vhbcWrLv3ThZqDj6Uo5Ljj/sTa8r7"
    "jTS0+OgWnbzyvgVraOXOv66zUPP4YzgtOfIBP72m/P/onGBfWXlJwRpaeTST8lI4eSdnoeZ4VzAkGeo3nlVTPlv54OJfPjqnP53T"
    "BWt+Kby1YA2tXDVnykLNHcOGW0cCo1t08sr7Fqyhla88sc8thXP2ThZqTEdNRzctWDN3chZqTEdNR6+sfCKTm0rhrXsnCzWmo6aj"
    "L/Of7fv2Tt42PJOhJ9QTzp/nr+oH87bh6So9oZ5wfilctZOzY13RE+oJ5xesVTs5O9YVPaGecP48f9VOzo51xYmZvQrWa5x2XrWT"
    "s2NdcWJmzokZp50bdnJ2rCumo7tPR3c87bxqJ2fHumI6uvt0dMfTzqt2cnasK6aju09Hd/zP9qqdnB3riumouyDm/2d71U5OZ13R"
    "E+oJX2mef+WJTWdd0RPqCV9pnn/1GH3h37R6Qj3hK83zrzyx6eyV9YR6QvcDDtxdNL87dWLGG7DuBzx/jH7CTnZixhuw7gd8O/EV"
    "wNN2sumo6aj7AZ9wjP6+nWw6ajrqfsBDx+hXdaemo6aj7gf84u6itd2p6ajpqPsBn/MVwDf9/aYn1BPuNc+/b+9koUZPqCd8mXn+"
    "fXsnCzV6Qj2h+wHPHKOfptET6gndDzh2d9FkjRMz3oB1P+ClY/R3a5yY8Qas+wFPfgXwHI3pqOmo+wGfc4x+/nvbpqPuB3Q/4KG7"
    "i1a9t2066i4I9wOeOUY/7b1t01F3QbgfcOzuoo3uByQheSVJ5EJC0iyJXEhImiWRCwlJsyRyISFplkQuJCTNksiFhKRZErmQkDRL"
    "IhcSkmZJ5EJC0iyJXEhImiWRCwlJsyRyISFplkQuJCTNksiFhKRZErmQkDRLIhcSkmZJ5EJC0iyJXEhImiWRCwlJsyRyISFplkQu"
    "JCTNksiFhKRZErmQkDRLIhcSkmZJ5EJC0iyJXEhImiWRCwlJsyRyISFplkQuJCTNkn/T+AcZCc3cLAAAAABJRU5ErkJggg==";

const char* const Body =
    "<h1>Spring carving contest</h1>"
    "<p>Carve a sign for your workshop door and share it in the store before the end of the month.</p>"
    "<p>The three signs with the most likes win a set of V-bits.</p>";

} // namespace

QByteArray NewsRoutes::bannerBase64()
{
    return QByteArray(Banner);
}

void NewsRoutes::install(ServiceRoutes& routes)
{
    routes.add("POST", Path, [this](const ServiceCall& c) { return request(c); });
}

ServiceReply NewsRoutes::request(const ServiceCall& call)
{
    const QJsonObject body = call.json();
    const QString last = body.value(QStringLiteral("last")).toString();
    const QString email = body.value(QStringLiteral("email")).toString();
    const QString action = body.value(QStringLiteral("action")).toString();

    QJsonObject kept = m_state.document(Document);
    // What the last request carried, for the tests: the e-mail only as
    // whether one came, and the address's query as received.
    kept.insert(QStringLiteral("lastRequest"), QJsonObject{{QStringLiteral("last"), last},
                                                           {QStringLiteral("action"), action},
                                                           {QStringLiteral("withEmail"), !email.isEmpty()},
                                                           {QStringLiteral("query"), call.query.toString()}});
    if (!action.isEmpty()) {
        QJsonArray reactions = kept.value(QStringLiteral("reactions")).toArray();
        reactions.append(QJsonObject{{QStringLiteral("account"), email.trimmed().toCaseFolded()},
                                     {QStringLiteral("action"), action}});
        kept.insert(QStringLiteral("reactions"), reactions);
    }
    if (!m_state.store(Document, kept))
        return ServiceReply::json(
            {{QStringLiteral("Status"), QStringLiteral("The reaction could not be kept.")}});

    // A caller that saw the current article already gets nothing new.
    bool numeric = false;
    const int seen = last.toInt(&numeric);
    if (numeric && seen >= CurrentId)
        return ServiceReply::json(
            {{QStringLiteral("Status"), QStringLiteral("OK")}, {QStringLiteral("News"), QJsonObject()}});

    const QJsonObject article{
        {QStringLiteral("id"), CurrentId},
        {QStringLiteral("banner"), QString::fromLatin1(Banner)},
        {QStringLiteral("body"), QString::fromUtf8(Body)},
        {QStringLiteral("link_name"), QStringLiteral("See the contest")},
        {QStringLiteral("link"), QStringLiteral("https://www.hobbelstane.com/contest/")}};
    return ServiceReply::json(
        {{QStringLiteral("Status"), QStringLiteral("OK")}, {QStringLiteral("News"), article}});
}
