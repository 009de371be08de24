// The store site's template routes in the stand-in ("/wp-json/hobbelstane/v1/"):
// the listing of store templates with prices and the demo customer's
// ownership, the download of an owned template as a project file with its
// manifest and picture headers, the templates' pictures, and the writing
// assistant. Credentials arrive as headers (listing) or form fields (posts)
// and are checked against the tokens the account service issued.
// The listing is "store-templates/listing.json" of the downloads folder when
// one is there ({"templates":[...]} with optional "ownedByDemo"), else a
// seeded one; downloads are "store-templates/<file>.tvn" with its ".json".
// Publishing: the store's tag list, and the three publish paths, which read
// the multipart body part by part (names, order, file names, content types,
// values, a valid token) and keep what arrived, without the credentials, as
// the document "publish-received" for the tests. The demo seller has no
// Stripe account: a price above 0 is answered 409 "needsStripe".
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QJsonArray>
#include <QString>
#include <QUrl>

#include <functional>

class ServiceState;

class TemplateStoreRoutes {
public:
    static const QString Prefix;        // "/wp-json/hobbelstane/v1/"
    static const QString ListingPath;   // Prefix + "templates"
    static const QString DownloadPath;  // Prefix + "template-download"
    static const QString ThumbPrefix;   // Prefix + "template-thumb/"
    static const QString AssistPath;    // Prefix + "writing-assist"
    static const QString TagsPath;      // Prefix + "pattern-tags"
    // Prefix + "publish-pattern", "publish-template", "publish-project"
    static const QString PublishPatternPath, PublishTemplatePath, PublishProjectPath;
    // The largest upload taken; a longer one is answered 413.
    static constexpr qint64 MaxUpload = qint64(32) << 20;

    TemplateStoreRoutes(ServiceState& state, QString downloads, std::function<QUrl()> base)
        : m_state(state), m_downloads(std::move(downloads)), m_base(std::move(base))
    {
    }

    void install(ServiceRoutes& routes);

    // The seeded items: owned and licensed, owned only, priced, free, draft.
    static QJsonArray seededItems();

private:
    ServiceReply listing(const ServiceCall& call);
    ServiceReply download(const ServiceCall& call);
    ServiceReply thumb(const ServiceCall& call);
    ServiceReply assist(const ServiceCall& call);
    ServiceReply tags(const ServiceCall& call);
    ServiceReply publish(const ServiceCall& call, const QString& kind);

    QJsonArray items() const;
    // The demo customer's e-mail when the token and customer id are one of
    // the account service's sign-ins, else empty.
    QString signedIn(const QString& token, const QString& cid) const;

    ServiceState& m_state;
    QString m_downloads;
    std::function<QUrl()> m_base;
};
