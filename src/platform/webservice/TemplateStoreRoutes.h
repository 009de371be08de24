// The store site's template routes in the stand-in ("/wp-json/hobbelstane/v1/"):
// the listing of store templates with prices and the demo customer's
// ownership, the download of an owned template as a project file with its
// manifest and picture headers, the templates' pictures, and the writing
// assistant. Credentials arrive as headers (listing) or form fields (posts)
// and are checked against the tokens the account service issued.
// The listing is "store-templates/listing.json" of the downloads folder when
// one is there ({"templates":[...]} with optional "ownedByDemo"), else a
// seeded one; downloads are "store-templates/<file>.tvn" with its ".json".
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

    QJsonArray items() const;
    // The demo customer's e-mail when the token and customer id are one of
    // the account service's sign-ins, else empty.
    QString signedIn(const QString& token, const QString& cid) const;

    ServiceState& m_state;
    QString m_downloads;
    std::function<QUrl()> m_base;
};
