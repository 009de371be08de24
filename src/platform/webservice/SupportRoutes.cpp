#include "platform/webservice/SupportRoutes.h"

#include <QUrlQuery>

namespace {

const struct {
    const char* path;
    const char* title;
    const char* body;
} Pages[] = {
    {"/getting-started", "Getting started",
     "Make a board with New Project, place a pattern from the library or write a text with the text tool, "
     "then compile the board for your machine."},
    {"/learning_guide", "Learning guide",
     "Step-by-step lessons: boards and patterns, text and vectors, carving cuts, and the machine's memory card."},
    {"/stl-importer-faq", "3D model import",
     "A model is read from an STL or OBJ file, turned to face the board, sized to it and sliced into a relief."},
};

QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>%1 - Support</title></head><body><h1>%1</h1><p>%2</p>"
                          "</body></html>")
        .arg(title.toHtmlEscaped(), body.toHtmlEscaped());
}

} // namespace

void SupportRoutes::install(ServiceRoutes& routes)
{
    for (const auto& p : Pages) {
        const QString title = QString::fromUtf8(p.title);
        const QString body = QString::fromUtf8(p.body);
        routes.add("GET", QString::fromLatin1(p.path), [title, body](const ServiceCall&) {
            return ServiceReply::html(page(title, body));
        });
    }
    routes.add("GET", QStringLiteral("/"), [](const ServiceCall& call) {
        const QString words = call.query.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded);
        if (words.isEmpty())
            return ServiceReply::html(page(QStringLiteral("Support"), QStringLiteral("Help for every tool of the program.")));
        return ServiceReply::html(
            page(QStringLiteral("Search results"), QStringLiteral("Articles about \"%1\".").arg(words)));
    });
}
