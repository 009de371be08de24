// Opens the support site at the page or search of a help topic.
#include "widgets/Help.h"

#include "core/SupportSite.h"
#include "core/TykSettings.h"

#include <QDesktopServices>
#include <QUrlQuery>

// The crash upload reads the same setting: one address for the whole site.
const char* const Help::baseAddressKey = SupportSiteKey;
const char* const Help::defaultBaseAddress = SupportSiteDefault;

// The leading slash decides how urlFor() uses a text. A new topic needs an entry here as well as
// in the enum, or it opens the bare base address.
const QMap<int, QString> Help::_topicList = {
    {GettingStarted, QStringLiteral("/getting-started")},
    {UseJig, QStringLiteral("/")},
    {ChooseMachine, QStringLiteral("/")},
    {KeepUnderRollers, QStringLiteral("/")},
    {MarginRequired, QStringLiteral("/")},
    {NeedJig, QStringLiteral("/")},
    {RotaryBoard, QStringLiteral("/")},
    {ModelImport, QStringLiteral("/stl-importer-faq")},
    {ModelSlicing, QStringLiteral("/learning_guide")},
    {DxfStart, QStringLiteral("/learning_guide")},
    {Tutorials, QStringLiteral("/learning_guide")},
    {DrillTool, QStringLiteral("drill tool")},
    {Keyhole, QStringLiteral("keyhole")},
    {TracingImage, QStringLiteral("import tracing image")},
    {PocketRegion, QStringLiteral("pocket region")},
    {Puff, QStringLiteral("puff")},
    {NewBoard, QStringLiteral("/learning_guide")},
    {Offset, QStringLiteral("/")},
    {CarvingCut, QStringLiteral("/")},
    {Unused, QStringLiteral("/")},
    {Surface, QStringLiteral("/")},
    {PathOffset, QStringLiteral("/")},
};

QString Help::baseAddress()
{
    // Read anew at each call, so a changed setting takes effect without a restart.
    TykSettings settings;
    return settings.value(QLatin1String(baseAddressKey), QString::fromLatin1(defaultBaseAddress)).toString();
}

QUrl Help::urlFor(int topic, const QString& base)
{
    QUrl url(base);
    const auto it = _topicList.constFind(topic);
    if (it == _topicList.constEnd())
        return url;
    if (it.value().startsWith(QLatin1Char('/'))) {
        // Replaces a path the base may have: with a base path of /shop, topic 0 still opens
        // /getting-started. Decoded mode takes a percent sign literally.
        url.setPath(it.value(), QUrl::DecodedMode);
    } else {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("s"), it.value());
        // Keeps the base's path but replaces its query: topic 11 searches for "drill tool" through
        // the parameter s.
        url.setQuery(query);
    }
    return url;
}

bool Help::showTopic(Topic topic)
{
    // The default base is evaluated at each call, so the current setting is used. The result tells
    // whether the address could be opened.
    return QDesktopServices::openUrl(urlFor(topic));
}
