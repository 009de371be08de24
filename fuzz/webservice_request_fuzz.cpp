// Reads request bodies (JSON, forms and the store site's multipart posts) as
// the local stand-in of the web services receives them: the first byte picks
// the route, the rest is the body (and, for the web font service's
// style-sheet query, the query).
#include "platform/webservice/WebService.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The server is a QObject with timers: it wants an application object.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "webservice_request_fuzz";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    static WebService service(WebService::Options{});
    if (size == 0)
        return 0;
    static const struct {
        const char* method;
        const char* path;
    } routes[] = {{"POST", "/api.php/auth"},     {"PUT", "/api.php/account"}, {"POST", "/token"},
                  {"POST", "/o/oauth2/decide"}, {"GET", "/o/oauth2/v2/auth"},
                  {"GET", "/css2"},             {"POST", "/genpattern_stl.php"},
                  {"POST", "/gimbelot.php"},     {"POST", "/wp-json/hobbelstane/v1/publish-project"},
                  {"POST", "/wp-json/hobbelstane/v1/publish-template"},
                  {"POST", "/wp-json/hobbelstane/v1/writing-assist"}};
    const auto& route = routes[data[0] % (sizeof routes / sizeof routes[0])];
    ServiceCall call;
    call.method = route.method;
    call.path = QString::fromLatin1(route.path);
    call.body = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    call.query = QUrlQuery(QString::fromUtf8(call.body));
    // The store site's posts are multipart forms, read part by part.
    if (call.path.startsWith(QLatin1String("/wp-json/")))
        call.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=b")));
    if (const ServiceHandler* handler = service.routes().find(call.method, call.path))
        (*handler)(call);
    return 0;
}
