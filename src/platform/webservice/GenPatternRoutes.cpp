#include "platform/webservice/GenPatternRoutes.h"

#include "platform/webservice/IdentityRoutes.h"
#include "platform/webservice/ServiceState.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

const QString GenPatternRoutes::Path = QStringLiteral("/genpattern_stl.php");
const QString GenPatternRoutes::ModelPrefix = QStringLiteral("/genpattern_stl.php/model/");
const QString GenPatternRoutes::BuyPath = QStringLiteral("/ai-credits");
const QString GenPatternRoutes::SignInError = QStringLiteral("Please sign in again to use Plankwise AI.");

namespace {

const QString AiDocument = QStringLiteral("ai");

QString text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

QString credits(double amount)
{
    return QString::number(amount, 'g', 6);
}

// The relief mesh: a closed height-field block 60 x 40 mm, a dome on a plate.
struct Mesh {
    QList<float> xyz;
    QList<int> triangles;
};

Mesh reliefMesh()
{
    constexpr int N = 17;
    constexpr float W = 60, H = 40;
    Mesh mesh;
    const auto height = [](int i, int j) {
        const float u = (i - (N - 1) / 2.0f) / ((N - 1) / 2.0f);
        const float v = (j - (N - 1) / 2.0f) / ((N - 1) / 2.0f);
        return 1.5f + 5.0f * std::max(0.0f, 1.0f - (u * u + v * v));
    };
    // Top grid then bottom grid, vertex (i, j) of layer l at l*N*N + j*N + i.
    for (int layer = 0; layer < 2; ++layer)
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i)
                mesh.xyz << W * i / (N - 1) << H * j / (N - 1) << (layer == 0 ? height(i, j) : 0.0f);
    const auto at = [](int layer, int i, int j) { return layer * N * N + j * N + i; };
    for (int j = 0; j + 1 < N; ++j)
        for (int i = 0; i + 1 < N; ++i) {
            // Top faces up, bottom faces down.
            mesh.triangles << at(0, i, j) << at(0, i + 1, j) << at(0, i + 1, j + 1);
            mesh.triangles << at(0, i, j) << at(0, i + 1, j + 1) << at(0, i, j + 1);
            mesh.triangles << at(1, i, j) << at(1, i + 1, j + 1) << at(1, i + 1, j);
            mesh.triangles << at(1, i, j) << at(1, i, j + 1) << at(1, i + 1, j + 1);
        }
    // The walls, walking the rim counter-clockwise seen from above.
    QList<QPair<int, int>> rim;
    for (int i = 0; i + 1 < N; ++i)
        rim << qMakePair(i, 0);
    for (int j = 0; j + 1 < N; ++j)
        rim << qMakePair(N - 1, j);
    for (int i = N - 1; i > 0; --i)
        rim << qMakePair(i, N - 1);
    for (int j = N - 1; j > 0; --j)
        rim << qMakePair(0, j);
    for (qsizetype k = 0; k < rim.size(); ++k) {
        const auto a = rim[k];
        const auto b = rim[(k + 1) % rim.size()];
        const int ta = at(0, a.first, a.second), tb = at(0, b.first, b.second);
        const int ba = at(1, a.first, a.second), bb = at(1, b.first, b.second);
        mesh.triangles << ba << bb << tb << ba << tb << ta;
    }
    return mesh;
}

void putFloat(QByteArray& out, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    char bytes[4];
    qToLittleEndian(bits, bytes);
    out.append(bytes, 4);
}

void putLe(QByteArray& out, quint32 value, int size)
{
    for (int k = 0; k < size; ++k)
        out.append(char((value >> (8 * k)) & 0xff));
}

void putBe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 crc(const QByteArray& data)
{
    return quint32(crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// A zip archive of stored (uncompressed) members, enough for a 3MF package.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& members)
{
    QByteArray out;
    QByteArray central;
    for (const auto& [name, data] : members) {
        const quint32 offset = quint32(out.size());
        const quint32 sum = crc(data);
        putLe(out, 0x04034b50, 4);
        putLe(out, 20, 2); // version needed
        putLe(out, 0, 2);  // flags
        putLe(out, 0, 2);  // stored
        putLe(out, 0, 2);  // time
        putLe(out, 0x5821, 2); // 2024-01-01
        putLe(out, sum, 4);
        putLe(out, quint32(data.size()), 4);
        putLe(out, quint32(data.size()), 4);
        putLe(out, quint32(name.size()), 2);
        putLe(out, 0, 2);
        out += name;
        out += data;
        putLe(central, 0x02014b50, 4);
        putLe(central, 20, 2);
        putLe(central, 20, 2);
        putLe(central, 0, 2);
        putLe(central, 0, 2);
        putLe(central, 0, 2);
        putLe(central, 0x5821, 2);
        putLe(central, sum, 4);
        putLe(central, quint32(data.size()), 4);
        putLe(central, quint32(data.size()), 4);
        putLe(central, quint32(name.size()), 2);
        putLe(central, 0, 2); // extra
        putLe(central, 0, 2); // comment
        putLe(central, 0, 2); // disk
        putLe(central, 0, 2); // internal attributes
        putLe(central, 0, 4); // external attributes
        putLe(central, offset, 4);
        central += name;
    }
    const quint32 centralAt = quint32(out.size());
    out += central;
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, quint32(members.size()), 2);
    putLe(out, quint32(members.size()), 2);
    putLe(out, quint32(central.size()), 4);
    putLe(out, centralAt, 4);
    putLe(out, 0, 2);
    return out;
}

void pngChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    putBe32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    putBe32(out, crc(typed));
}

// channels 1 (grey) or 3 (RGB), 8 bits each; `pixel` fills one pixel.
QByteArray png(int width, int height, int channels, const std::function<void(int, int, uchar*)>& pixel)
{
    QByteArray raw;
    raw.reserve(qsizetype(height) * (1 + width * channels));
    QByteArray row(width * channels, '\0');
    for (int y = 0; y < height; ++y) {
        raw.append('\0'); // no filter
        for (int x = 0; x < width; ++x)
            pixel(x, y, reinterpret_cast<uchar*>(row.data()) + x * channels);
        raw += row;
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    packed.resize(qsizetype(packedSize));

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBe32(header, quint32(width));
    putBe32(header, quint32(height));
    header.append(char(8));
    header.append(char(channels == 1 ? 0 : 2));
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace
    pngChunk(out, "IHDR", header);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

unsigned seedOf(const QString& text)
{
    return unsigned(qHash(text, 0x51ed));
}

bool finiteIn(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

} // namespace

QByteArray GenPatternRoutes::reliefStl()
{
    const Mesh mesh = reliefMesh();
    QByteArray out(80, '\0');
    std::memcpy(out.data(), "hb-webservice relief", 20);
    const qsizetype count = mesh.triangles.size() / 3;
    putLe(out, quint32(count), 4);
    for (qsizetype t = 0; t < count; ++t) {
        float p[3][3];
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                p[k][c] = mesh.xyz[mesh.triangles[t * 3 + k] * 3 + c];
        const float ux = p[1][0] - p[0][0], uy = p[1][1] - p[0][1], uz = p[1][2] - p[0][2];
        const float vx = p[2][0] - p[0][0], vy = p[2][1] - p[0][1], vz = p[2][2] - p[0][2];
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (length > 0) {
            nx /= length;
            ny /= length;
            nz /= length;
        }
        putFloat(out, nx);
        putFloat(out, ny);
        putFloat(out, nz);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                putFloat(out, p[k][c]);
        putLe(out, 0, 2);
    }
    return out;
}

QByteArray GenPatternRoutes::relief3mf()
{
    const Mesh mesh = reliefMesh();
    QByteArray model = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<model unit=\"millimeter\" xml:lang=\"en-US\" "
                       "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
                       "<resources><object id=\"1\" type=\"model\"><mesh><vertices>\n";
    for (qsizetype v = 0; v + 2 < mesh.xyz.size(); v += 3)
        model += "<vertex x=\"" + QByteArray::number(mesh.xyz[v], 'g', 7) + "\" y=\"" +
                 QByteArray::number(mesh.xyz[v + 1], 'g', 7) + "\" z=\"" +
                 QByteArray::number(mesh.xyz[v + 2], 'g', 7) + "\"/>\n";
    model += "</vertices><triangles>\n";
    for (qsizetype t = 0; t + 2 < mesh.triangles.size(); t += 3)
        model += "<triangle v1=\"" + QByteArray::number(mesh.triangles[t]) + "\" v2=\"" +
                 QByteArray::number(mesh.triangles[t + 1]) + "\" v3=\"" +
                 QByteArray::number(mesh.triangles[t + 2]) + "\"/>\n";
    model += "</triangles></mesh></object></resources>\n<build><item objectid=\"1\"/></build>\n</model>\n";
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
        "</Types>\n";
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
                            "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
                            "</Relationships>\n";
    return storedZip({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"3D/3dmodel.model", model}});
}

QByteArray GenPatternRoutes::greyPng(int width, int height, unsigned seed)
{
    const double cx = width * (0.4 + 0.2 * ((seed & 0xff) / 255.0));
    const double cy = height * (0.4 + 0.2 * (((seed >> 8) & 0xff) / 255.0));
    const double radius = 0.45 * std::min(width, height);
    return png(width, height, 1, [=](int x, int y, uchar* p) {
        const double r = std::hypot(x - cx, y - cy) / radius;
        p[0] = uchar(std::lround(30 + 200 * std::max(0.0, 1.0 - r * r)));
    });
}

QByteArray GenPatternRoutes::picturePng(int width, int height, unsigned seed)
{
    // A six-petalled flower on a pale ground; the seed turns it and tints it.
    const double turn = (seed % 60) / 10.0;
    const int tint = int((seed >> 8) % 80);
    const double radius = 0.45 * std::min(width, height);
    return png(width, height, 3, [=](int x, int y, uchar* p) {
        const double dx = x - width / 2.0, dy = y - height / 2.0;
        const double r = std::hypot(dx, dy) / radius;
        const double petals = 0.5 + 0.5 * std::cos(6 * std::atan2(dy, dx) + turn);
        const double flower = std::clamp((0.55 + 0.45 * petals - r) * 6, 0.0, 1.0);
        const double heart = std::clamp((0.18 - r) * 12, 0.0, 1.0);
        const auto mix = [&](int ground, int petal, int centre) {
            return uchar(std::lround(ground + (petal - ground) * flower + (centre - petal) * heart));
        };
        p[0] = mix(236, 170 + tint / 2, 240);
        p[1] = mix(230, 40 + tint, 190);
        p[2] = mix(218, 70, 60);
    });
}

QByteArray GenPatternRoutes::outlineSvg(unsigned seed)
{
    // Strokes as a line-art trace gives them, one path each: a ring, a
    // cross, and three close hatches that a wide spacing thins out.
    const int r = 30 + int(seed % 10);
    QString ring;
    for (int k = 0; k <= 24; ++k) {
        const double a = k * 2 * M_PI / 24;
        ring += QStringLiteral("%1 %2 %3 ")
                    .arg(k == 0 ? QStringLiteral("M") : QStringLiteral("L"))
                    .arg(50 + r * std::cos(a), 0, 'f', 2)
                    .arg(50 + r * std::sin(a), 0, 'f', 2);
    }
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\" width=\"100\" "
                                 "height=\"100\">\n");
    const auto path = [&svg](const QString& d) {
        svg += QStringLiteral("<path d=\"%1\" fill=\"none\" stroke=\"black\"/>\n").arg(d.trimmed());
    };
    path(ring);
    path(QStringLiteral("M 20 50 L 80 50"));
    path(QStringLiteral("M 50 20 L 50 80"));
    for (int y : {60, 62, 64})
        path(QStringLiteral("M 35 %1 L 65 %1").arg(y));
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

void GenPatternRoutes::install(ServiceRoutes& routes)
{
    routes.add("POST", Path, [this](const ServiceCall& c) { return request(c); });
    routes.addPrefix("GET", ModelPrefix, [this](const ServiceCall& c) { return model(c); });
    routes.add("GET", BuyPath, [this](const ServiceCall& c) { return buyPage(c); });
}

QString GenPatternRoutes::signedInEmail(const ServiceState& state, const QJsonObject& request)
{
    const QString token = text(request, "token");
    if (token.isEmpty())
        return {};
    const QJsonObject record = state.document(QStringLiteral("tokens"))
                                   .value(QStringLiteral("account"))
                                   .toObject()
                                   .value(ServiceState::digest(token))
                                   .toObject();
    const QString email = record.value(QStringLiteral("email")).toString();
    // A token of a computer without an account, or one sent with another
    // computer's id, is no sign-in.
    if (email.isEmpty() || record.value(QStringLiteral("cid")).toString() != text(request, "cid"))
        return {};
    return email;
}

GenPatternRoutes::Account GenPatternRoutes::account(const QJsonObject& request)
{
    Account account;
    const QString email = signedInEmail(m_state, request);
    if (email.isEmpty())
        return account;
    account.key = email.trimmed().toCaseFolded();
    QJsonObject ai = m_state.document(AiDocument);
    const QJsonObject mine = ai.value(account.key).toObject();
    if (mine.isEmpty()) {
        account.uid = 1000 + int(ai.size()) + 1;
        account.balance = account.key == IdentityRoutes::DemoEmail.toCaseFolded() ? DemoBalance : 0;
        ai.insert(account.key,
                  QJsonObject{{QStringLiteral("uid"), account.uid}, {QStringLiteral("balance"), account.balance}});
        m_state.store(AiDocument, ai);
    } else {
        account.uid = mine.value(QStringLiteral("uid")).toInt();
        account.balance = mine.value(QStringLiteral("balance")).toDouble();
    }
    return account;
}

bool GenPatternRoutes::charge(Account& account, double price, QJsonObject* refusal)
{
    if (account.balance + 1e-9 < price) {
        *refusal = withBalance({{QStringLiteral("code"), QStringLiteral("insufficient_tokens")},
                                {QStringLiteral("error"), QStringLiteral("You need %1 AI credits for that; you have %2.")
                                                              .arg(credits(price), credits(account.balance))}},
                               account);
        return false;
    }
    account.balance -= price;
    QJsonObject ai = m_state.document(AiDocument);
    ai.insert(account.key, QJsonObject{{QStringLiteral("uid"), account.uid}, {QStringLiteral("balance"), account.balance}});
    if (!m_state.store(AiDocument, ai)) {
        *refusal = {{QStringLiteral("error"), QStringLiteral("The service could not keep your credits.")}};
        account.balance += price;
        return false;
    }
    return true;
}

QJsonObject GenPatternRoutes::withBalance(QJsonObject reply, const Account& account) const
{
    reply.insert(QStringLiteral("uid"), account.uid);
    reply.insert(QStringLiteral("balance"), account.balance);
    reply.insert(QStringLiteral("cost_image"), CostImage);
    reply.insert(QStringLiteral("cost_refine"), CostRefine);
    reply.insert(QStringLiteral("cost_3d"), Cost3d);
    reply.insert(QStringLiteral("cost_lineart"), CostLineArt);
    QUrl buy = m_base();
    buy.setPath(BuyPath);
    reply.insert(QStringLiteral("buy_url"), buy.toString());
    return reply;
}

QString GenPatternRoutes::newId(const char* prefix)
{
    return QLatin1String(prefix) + QString::number(++m_serial) + QLatin1Char('-') + ServiceState::randomHex(6);
}

ServiceReply GenPatternRoutes::request(const ServiceCall& call)
{
    const QJsonObject request = call.json();
    if (request.isEmpty())
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("The request was not understood.")}}, 400);
    const QString op = text(request, "op");
    Account account = this->account(request);
    if (op == QLatin1String("balance")) {
        if (account.key.isEmpty())
            return ServiceReply::json({{QStringLiteral("uid"), 0}});
        return ServiceReply::json(withBalance({{QStringLiteral("type"), QStringLiteral("balance")}}, account));
    }
    if (account.key.isEmpty())
        return ServiceReply::json({{QStringLiteral("error"), SignInError}});

    if (op == QLatin1String("image") || op == QLatin1String("edit"))
        return picture(request, account, op == QLatin1String("edit"));
    if (op == QLatin1String("lineart_detail"))
        return retrace(request);
    // Polls name their task, whatever else they carry.
    if (request.contains(QStringLiteral("replicate_pred")))
        return poll(text(request, "replicate_pred"), Prediction, account);
    if (request.contains(QStringLiteral("hi3d_task")))
        return poll(text(request, "hi3d_task"), HitemTask, account);
    if (op == QLatin1String("lineart"))
        return submit(request, account, LineArtPrediction);
    if (!op.isEmpty())
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Unknown operation.")}});
    const QString model = text(request, "model");
    if (model.isEmpty())
        return regenerate(request, account);
    if (model == QLatin1String("hitem3d"))
        return submit(request, account, HitemTask);
    if (model == QLatin1String("hitem3d_portrait"))
        return submit(request, account, Prediction);
    return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Unknown model.")}});
}

ServiceReply GenPatternRoutes::picture(const QJsonObject& request, Account& account, bool edit)
{
    const QString subject = text(request, "subject").trimmed();
    QString seedText = subject;
    if (edit) {
        const QString handle = text(request, "image_url");
        const QString instruction = text(request, "instruction").trimmed();
        if (instruction.isEmpty())
            return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Say what to change.")}});
        if (handle.isEmpty() ? text(request, "image_b64").isEmpty() : !m_images.contains(handle))
            return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("There is no picture to change.")}});
        seedText = handle + instruction;
    } else if (subject.isEmpty()) {
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Describe the picture first.")}});
    }
    QJsonObject refusal;
    if (!charge(account, edit ? CostRefine : CostImage, &refusal))
        return ServiceReply::json(refusal);
    const bool square = text(request, "shape") != QLatin1String("rectangle");
    const QString handle = newId("img-");
    m_images.insert(handle);
    const QByteArray image = picturePng(square ? 192 : 256, 192, seedOf(seedText));
    return ServiceReply::json(withBalance({{QStringLiteral("type"), QStringLiteral("image")},
                                           {QStringLiteral("image_b64"), QString::fromLatin1(image.toBase64())},
                                           {QStringLiteral("image_url"), handle}},
                                          account));
}

ServiceReply GenPatternRoutes::submit(const QJsonObject& request, Account& account, TaskKind kind)
{
    const bool hasPicture = !text(request, "image_url").isEmpty() || !text(request, "image_b64").isEmpty();
    if (!hasPicture && (kind == LineArtPrediction || text(request, "subject").trimmed().isEmpty()))
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Send a picture or a description.")}});
    QJsonObject refusal;
    if (!charge(account, kind == LineArtPrediction ? CostLineArt : Cost3d, &refusal))
        return ServiceReply::json(refusal);
    Task task;
    task.kind = kind;
    task.format3mf = text(request, "hitem_format") == QLatin1String("3mf");
    const QString id = newId(kind == HitemTask ? "task-" : "pred-");
    m_tasks.insert(id, task);
    return ServiceReply::json(withBalance({{QStringLiteral("type"), QStringLiteral("pending")},
                                           {QLatin1String(kind == HitemTask ? "hitem_task" : "replicate_pred"), id}},
                                          account));
}

ServiceReply GenPatternRoutes::poll(const QString& id, TaskKind kind, const Account& account)
{
    auto it = m_tasks.find(id);
    // A 3-D task is polled by its own key; predictions of both kinds by theirs.
    if (it == m_tasks.end() || (kind == HitemTask) != (it->kind == HitemTask))
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("No such task.")}});
    if (++it->polls <= PendingPolls)
        return ServiceReply::json({{QStringLiteral("type"), QStringLiteral("pending")},
                                   {QLatin1String(kind == HitemTask ? "hitem_task" : "replicate_pred"), id}});
    if (it->kind == LineArtPrediction)
        return ServiceReply::json(
            withBalance({{QStringLiteral("svg"), QString::fromLatin1(outlineSvg(seedOf(id)).toBase64())},
                         {QStringLiteral("source"), QString::fromLatin1(greyPng(100, 100, seedOf(id)).toBase64())}},
                        account));
    QUrl url = m_base();
    url.setPath(ModelPrefix + id + QLatin1String(it->format3mf ? ".3mf" : ".stl"));
    return ServiceReply::json(withBalance({{QStringLiteral("type"), QLatin1String(it->format3mf ? "3mf" : "stl")},
                                           {QStringLiteral("stl_url"), url.toString()}},
                                          account));
}

ServiceReply GenPatternRoutes::model(const ServiceCall& call) const
{
    const QString name = call.path.mid(ModelPrefix.size());
    const bool is3mf = name.endsWith(QLatin1String(".3mf"));
    if (!is3mf && !name.endsWith(QLatin1String(".stl")))
        return ServiceReply::notFound();
    const auto it = m_tasks.constFind(name.chopped(4));
    if (it == m_tasks.constEnd() || it->kind == LineArtPrediction || it->polls <= PendingPolls ||
        it->format3mf != is3mf)
        return ServiceReply::notFound();
    ServiceReply reply;
    reply.contentType = is3mf ? "model/3mf" : "model/stl";
    reply.body = is3mf ? relief3mf() : reliefStl();
    reply.headers.append({"Content-Disposition", "attachment; filename=\"" + name.toLatin1() + "\""});
    return reply;
}

ServiceReply GenPatternRoutes::retrace(const QJsonObject& request) const
{
    const double cx = request.value(QStringLiteral("cx")).toDouble(-1);
    const double cy = request.value(QStringLiteral("cy")).toDouble(-1);
    const double cw = request.value(QStringLiteral("cw")).toDouble(-1);
    const double ch = request.value(QStringLiteral("ch")).toDouble(-1);
    const double vw = request.value(QStringLiteral("vw")).toDouble(-1);
    const double vh = request.value(QStringLiteral("vh")).toDouble(-1);
    if (text(request, "source").isEmpty() || !finiteIn(cx, 0, 1) || !finiteIn(cy, 0, 1) || !finiteIn(cw, 0, 1) ||
        !finiteIn(ch, 0, 1) || !finiteIn(vw, 1e-6, 1e6) || !finiteIn(vh, 1e-6, 1e6))
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("The area to re-trace is missing.")}});
    const auto n = [](double v) { return QString::number(v, 'g', 6); };
    const double x = cx * vw, y = cy * vh, w = cw * vw, h = ch * vh;
    const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\">"
                                       "<path d=\"M %3 %4 L %5 %4 L %5 %6 L %3 %6 Z M %3 %4 L %5 %6\" "
                                       "fill=\"none\" stroke=\"black\"/></svg>\n")
                            .arg(n(vw), n(vh), n(x), n(y), n(x + w), n(y + h));
    return ServiceReply::json({{QStringLiteral("svg"), QString::fromLatin1(svg.toUtf8().toBase64())}});
}

ServiceReply GenPatternRoutes::regenerate(const QJsonObject& request, Account& account)
{
    const QString picture = text(request, "image_b64");
    const QString subject = text(request, "subject").trimmed();
    if (picture.isEmpty() && subject.isEmpty())
        return ServiceReply::json({{QStringLiteral("error"), QStringLiteral("Send a picture or a description.")}});
    QJsonObject refusal;
    if (!charge(account, Cost3d, &refusal))
        return ServiceReply::json(refusal);
    // Both forms at once: the model dialog reads "stl", the image wizard
    // "heightmap". What was asked for comes back too, for the tests to see.
    return ServiceReply::json(withBalance(
        {{QStringLiteral("stl"), QString::fromLatin1(reliefStl().toBase64())},
         {QStringLiteral("heightmap"),
          QString::fromLatin1(greyPng(128, 128, seedOf(picture.left(256) + subject)).toBase64())},
         {QStringLiteral("subject"), subject},
         {QStringLiteral("picture_digest"),
          picture.isEmpty() ? QString() : ServiceState::digest(picture)}},
        account));
}

ServiceReply GenPatternRoutes::buyPage(const ServiceCall&) const
{
    return ServiceReply::html(QStringLiteral("<!DOCTYPE html><html><head><title>AI credits</title></head><body>"
                                             "<h1>AI credits</h1><p>The stand-in sells no credits; the demo "
                                             "account starts with %1.</p></body></html>")
                                  .arg(credits(DemoBalance)));
}
