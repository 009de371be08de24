// Reads the store site's publishing answers as the publish dialog does: the
// first byte picks the HTTP status, the rest is the body, read as a tag list,
// as a writing-assistant answer and through the publish reply table. A tag is
// never nameless; a page to open is only ever https; an answer that is not a
// success or one of the store's conditions opens nothing and always has a
// message when the transport gave one.
#include "FuzzSupport.h"

#include "web/dialogs/PublishReplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

HB_FUZZ_SEEDS(seeds)
{
    const auto json = [](char status, const QJsonObject& object) {
        return QByteArray(1, status) + QJsonDocument(object).toJson(QJsonDocument::Compact);
    };
    seeds.add("tags", json(0, {{"ok", true},
                               {"tags", QJsonArray{QJsonObject{{"name", "Floral"}, {"count", 4}},
                                                   QJsonObject{{"name", ""}}, QJsonObject{{"count", "x"}}}}}));
    seeds.add("published", json(0, {{"ok", true}, {"storeUrl", "https://store.example/p/1"}, {"draft", false}}));
    seeds.add("stripe", json(1, {{"needsStripe", true}, {"setupUrl", "http://127.0.0.1/stripe"}}));
    seeds.add("seller", json(1, {{"needsSeller", true}, {"signupUrl", "https://store.example/s"}}));
    seeds.add("large", json(2, {{"error", "too big"}}));
    seeds.add("error", json(3, {{"ok", false}, {"error", "<b>no</b>"}}));
    seeds.add("assist", json(0, {{"ok", true}, {"result", 5}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const int statuses[] = {200, 409, 413, 400, 500, 0};
    const int status = statuses[data[0] % 6];
    const QByteArray body = FuzzSupport::bytes(data + 1, size - 1);

    if (const auto tags = PublishReplies::parseTags(status, body))
        for (const PublishReplies::Tag& tag : *tags)
            if (tag.name.isEmpty())
                std::abort();

    const PublishReplies::Assist assist = PublishReplies::parseAssist(status, body);
    if (assist.ok && status != 200)
        std::abort();

    using PublishReplies::Outcome;
    const QString transport = (data[0] & 0x80) ? QStringLiteral("Connection refused") : QString();
    const PublishReplies::Publish answer = PublishReplies::parsePublish(status, body, transport);
    if (!answer.page.isEmpty() && answer.page.scheme() != QLatin1String("https"))
        std::abort();
    if (answer.outcome == Outcome::Failed || answer.outcome == Outcome::TooLarge) {
        if (!answer.page.isEmpty())
            std::abort();
        if (answer.outcome == Outcome::Failed && !transport.isEmpty() && answer.message.isEmpty())
            std::abort();
    }
    if (answer.outcome == Outcome::Published && status != 200)
        std::abort();
    return 0;
}
