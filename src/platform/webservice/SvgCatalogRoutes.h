// The pattern service's SVG catalogue in the stand-in, "/search.php": the
// curated collections, their pages of drawings (ten a page, with thumbnail
// addresses under "/svgthumbs/"), a text search over all of them, and each
// drawing by its id. The drawings are drawn here, some in one colour and
// some in several.
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QUrl>

#include <functional>

class SvgCatalogRoutes {
public:
    static const QString Path;        // "/search.php"
    static const QString ThumbPrefix; // "/svgthumbs/"
    static constexpr int PageSize = 10;

    explicit SvgCatalogRoutes(std::function<QUrl()> base) : m_base(std::move(base)) {}

    void install(ServiceRoutes& routes);

    struct Drawing {
        QString id;
        QString name;
        QString collection;
        QByteArray svg;
    };
    // Every drawing of the catalogue, in the order the pages list them.
    static QList<Drawing> drawings();

private:
    ServiceReply search(const ServiceCall& call) const;
    ServiceReply thumb(const ServiceCall& call) const;

    std::function<QUrl()> m_base;
};
