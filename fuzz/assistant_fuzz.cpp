// Reads the assistant service's replies ("answer", "highlight", "error") as the chat panel shows them, and the
// AI relief service's balance replies as the credit bar shows them. Whatever a reply holds, the panel's bubble
// carries no markup of the reply's own (only its line breaks, links and the panel's rating and show-me links),
// and the bar shows a count, a sign-in link or a buy link and nothing else.
#include "FuzzSupport.h"

#include "account/dialogs/AiCreditsBar.h"
#include "account/dialogs/AssistantPanel.h"
#include "account/dialogs/AiRelief.h"
#include "core/TykSettings.h"
#include "web/NetworkManager.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

enum Reader : unsigned char { PanelReader, BarReader, ReaderCount };

constexpr qint64 kCap = 1 << 20;
const QByteArray kSeparator("\n--\n");
// Loopback, so the rules let the requests carry a token, and closed.
const QUrl kAssistant(QStringLiteral("http://127.0.0.1:9/gimbelot.php"));
const QUrl kBalance(QStringLiteral("http://127.0.0.1:9/genpattern_stl.php"));

void application()
{
    static const bool ready = [] {
        FuzzSupport::offlineApplication();
        TykSettings settings;
        settings.setValue(QLatin1String(AssistantPanel::EndpointKey), kAssistant.toString());
        settings.setValue(QLatin1String(AiRelief::EndpointKey), kBalance.toString());
        return true;
    }();
    (void)ready;
}

QList<VariantMap> replies(const QByteArray& input, int most)
{
    QList<VariantMap> out;
    for (qsizetype at = 0; at <= input.size() && out.size() < most;) {
        qsizetype end = input.indexOf(kSeparator, at);
        if (end < 0)
            end = input.size();
        out << NetworkManager::decodeBody(input.mid(at, end - at), {}, "application/json", {}, kCap);
        at = end + kSeparator.size();
    }
    return out;
}

void panel(const QByteArray& input)
{
    AssistantPanel panel;
    panel.highlighter = [](const QString&) {};
    // The panel's own tags; anything else with a "<" came from the reply.
    static const QRegularExpression ours(QStringLiteral("</?(a|b|br|i|span)( [^<>]*)?>"));
    for (const VariantMap& reply : replies(input, 4)) {
        panel.questionBox()->setText(QStringLiteral("how?"));
        panel.onSend();
        panel.netFinished(kAssistant, reply);
        for (QString text : panel.shownTexts()) {
            text.remove(ours);
            if (text.contains(QLatin1Char('<')))
                std::abort();
        }
    }
}

void bar(const QByteArray& input)
{
    static auto* bar = new AiCreditsBar;
    static const QRegularExpression count(QStringLiteral("^Credits = -?[0-9]+(\\.[0-9])?$"));
    for (const VariantMap& reply : replies(input, 4)) {
        bar->netFinished(kBalance, reply);
        const QString text = bar->label()->text();
        const bool link = text.startsWith(QLatin1String("<a href='#signin'")) ||
                          text.startsWith(QLatin1String("<a href='#buy'"));
        if (bar->showsLink() != link || (!link && !count.match(text).hasMatch()))
            std::abort();
    }
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

HB_FUZZ_SEEDS(seeds)
{
    seeds.add(QStringLiteral("panel-answer"), PanelReader,
              json({{"answer", "Use the Drill tool.\nSee https://x.org/a."}, {"highlight", "Drill Tool"}}));
    seeds.add(QStringLiteral("panel-markup"), PanelReader, json({{"answer", "<b>bold</b> <script>x</script>"}}));
    seeds.add(QStringLiteral("panel-errors"), PanelReader,
              json({{"error", "Please sign in"}}) + kSeparator + json({{"error", "Please sign in"}}) + kSeparator +
                  json({{"other", 1}}));
    seeds.add(QStringLiteral("bar-balance"), BarReader, json({{"type", "balance"}, {"balance", 12.5}, {"uid", 7}}));
    seeds.add(QStringLiteral("bar-refused"), BarReader,
              json({{"type", "balance"}, {"balance", 0}, {"uid", 0}}) + kSeparator +
                  json({{"error", "Please SIGN IN again"}}) + kSeparator +
                  json({{"balance", 0}, {"uid", 7}, {"buy_url", "https://pay.example.org/"}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    application();
    const QByteArray rest = FuzzSupport::bytes(data + 1, size - 1);
    switch (data[0] % ReaderCount) {
    case PanelReader: panel(rest); break;
    case BarReader: bar(rest); break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
