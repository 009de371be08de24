// hb-templates FOLDER [FONT]: writes the shipped templates into FOLDER (the
// "templates" folder beside the program's data folder): a few signs made
// here from lettering, borders, a relief drawn from a formula and a cut-out,
// each with its manifest and a picture of its rendered face, one of them
// packed into a template file, and the fence, a design built to order, as a
// manifest and a picture alone. FONT (a font file) gives the lettering its
// face; the program's working folder holds the stock bits.
#include "bits/BitManager.h"
#include "board/Board.h"
#include "board/ProjectFile.h"
#include "carving/Carving.h"
#include "carving/Cut.h"
#include "constraints/Vertex.h"
#include "core/MachineTargets.h"
#include "curves/SplineOutlineProvider.h"
#include "patterns/Pattern.h"
#include "patterns/PatternOutline.h"
#include "patterns/PatternOutlineProvider.h"
#include "render/BoardRenderer.h"
#include "shapes/PuffSurface.h"
#include "shapes/ShapeSurfaces.h"
#include "templates/TemplateCatalog.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Upi = 128;
constexpr int PictureSize = 480;

QString g_family = QStringLiteral("DejaVu Sans");

std::unique_ptr<Board> plank(double lengthIn, double widthIn, double thicknessIn)
{
    auto board = std::make_unique<Board>(Upi, int(lengthIn * Upi), int(widthIn * Upi), int(thicknessIn * Upi),
                                         Board::Inches, QString(), false, false, false, false);
    board->machineTarget = QLatin1String(MachineTargets::_tarvish2Name);
    return board;
}

Carving* rectangle(Board* board, double x, double y, double w, double h, const QString& name)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (const QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)}) {
        auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        c->vertices().append(v);
        v->inList = true;
    }
    c->closed = true;
    c->updateVertices(false);
    c->setName(name);
    return c;
}

// A border routed a sixteenth of an inch deep, `inset` inches in from the edges.
Carving* border(Board* board, double inset)
{
    const double m = inset * Upi;
    Carving* c = rectangle(board, m, m, board->faceWidthUnits(0) - 2 * m, board->faceHeightUnits(0) - 2 * m,
                           QStringLiteral("Border"));
    if (c->currentCut) {
        c->currentCut->setBit(BitManager::getInstance()->getBit(QStringLiteral("90 Degree V")));
        c->currentCut->setDepth(Upi / 16.0);
    }
    return c;
}

// Lettering `height` inches tall, centred at (cx, cy) inches: a text carving
// in the shipped font, puffed an eighth of an inch high with a rounded
// profile, that the user retypes with the text tool.
Carving* lettering(Board* board, const QString& text, double cx, double cy, double height)
{
    QFont font(g_family);
    font.setPointSize(96);
    font.setWeight(QFont::Bold);
    const int align = int(Qt::AlignHCenter | Qt::AlignVCenter);
    PatternOutlineProvider* glyphs = PatternOutlineProvider::installed();
    std::unique_ptr<PatternOutline> outline(
        glyphs ? glyphs->generateGlyphs(text, {}, g_family, 96, 700, QString(), false, false, align, 0) : nullptr);
    if (!outline)
        return nullptr;
    Pattern p(QStringLiteral("Text"), text, outline.get(), {}, font, align, 0, Pattern::Raster, true);
    if (p.width() <= 0 || p.height() <= 0)
        return nullptr;
    const double h = height * Upi, w = h * p.width() / p.height();
    auto* c = new Carving(board, 0, p, cx * Upi - w / 2, cy * Upi - h / 2, w, h, 0);
    c->setName(text);
    // Rounded, as the text dialog's Rounded shape puffs it.
    auto* puff = new PuffSurface();
    puff->mode = PuffSurface::Curve;
    puff->height = 0.125f;
    puff->setRegion(c->surfaceCarving(), true);
    if (c->setRegion(true) && c->setSurface(TykPtr<Surface>(puff))) {
        if (c->currentCut)
            c->currentCut->setDepth(puff->height * Upi);
        c->setFeatherFlip(true);
    }
    return c;
}

// A relief drawn from a formula: rings rising to a dome, w x h cells.
Pattern ripples(int w, int h)
{
    std::vector<float> cells(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x - w / 2.0) / (w / 2.0), v = (y - h / 2.0) / (h / 2.0);
            const double r = std::sqrt(u * u + v * v);
            const double dome = std::max(0.0, 1 - r * r);
            const double rings = 0.5 + 0.5 * std::cos(r * 18);
            cells[size_t(y) * w + x] = float((0.65 * dome + 0.35 * rings * dome) * Pattern::FullScale);
        }
    Pattern p(QStringLiteral("Ripples"), w, h, cells.data(), int(Pattern::FullScale), 0, 0, 0, 0);
    p.body->resolution = Upi;
    p.body->rise = 0.2f;
    return p;
}

QImage picture(Board* board)
{
    board->setFullResPreview(false, false);
    board->render(false, false);
    board->waitTasks();
    QImage shaded;
    if (!TemplateCatalog::renderThumbnail(board, shaded, PictureSize, false))
        return QImage();
    return shaded;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TemplateInfo describe(Board* board, const QString& name, const QString& category, const QString& description,
                      const QStringList& tags)
{
    TemplateInfo t;
    t.name = name;
    t.category = category;
    t.description = description;
    t.tags = tags;
    t.machineTarget = board->machineTarget;
    const TemplateCatalog::Audit audit = TemplateCatalog::auditBoard(board);
    t.bits = audit.bits;
    t.length = board->faceWidthUnits(0) / double(Upi);
    t.width = board->faceHeightUnits(0) / double(Upi);
    t.thickness = board->faceDepthUnits(0) / double(Upi);
    return t;
}

bool unpacked(const QString& folder, const QString& file, Board* board, TemplateInfo t)
{
    t.projectPath = folder + QLatin1Char('/') + file;
    QDir().mkpath(QFileInfo(t.projectPath).absolutePath());
    TemplateCatalog::applyLockConvention(board, false);
    const QImage shot = picture(board);
    QString error;
    if (!ProjectFile::save(board, t.projectPath, &error)) {
        std::fprintf(stderr, "hb-templates: %s: %s\n", qPrintable(t.projectPath), qPrintable(error));
        return false;
    }
    return TemplateCatalog::save(t, &shot);
}

bool packed(const QString& path, Board* board, const TemplateInfo& t)
{
    TemplateCatalog::applyLockConvention(board, false);
    const QImage shot = picture(board);
    QString error;
    if (!TemplateCatalog::writeFile(path, t, png(shot), board, error)) {
        std::fprintf(stderr, "hb-templates: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// The fence's picture: a run of pickets with a sign carved across them.
QImage fencePicture()
{
    QImage image(PictureSize, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int pickets = 7;
    const double w = PictureSize / double(pickets);
    for (int i = 0; i < pickets; ++i) {
        QPainterPath picket;
        const double x = i * w + 4, right = (i + 1) * w - 4;
        picket.moveTo(x, 290);
        picket.lineTo(x, 60);
        picket.lineTo((x + right) / 2, 20);
        picket.lineTo(right, 60);
        picket.lineTo(right, 290);
        picket.closeSubpath();
        p.fillPath(picket, QColor(196, 150, 98));
        p.strokePath(picket, QPen(QColor(120, 84, 48), 2));
    }
    QFont font(g_family);
    font.setPixelSize(56);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(92, 60, 30));
    p.drawText(QRect(0, 120, PictureSize, 100), Qt::AlignCenter, QStringLiteral("GARDEN"));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: hb-templates FOLDER [FONT]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (argc > 2) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            g_family = families.first();
    }
    BoardRenderer::install();
    SplineOutlineProvider::installSplineOutlines();
    ShapeSurfaces::install();
    // Reliefs and lettering are carved with the stock carving bit.
    Board::setDefaultBit(BitManager::getInstance()->getBit(QStringLiteral("1/8\" Carving")));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    bool ok = true;

    {
        // Packed: a door sign with its lettering inside a border.
        auto board = plank(12, 8, 0.75);
        border(board.get(), 0.5);
        if (!lettering(board.get(), QStringLiteral("WELCOME"), 6, 4, 1.4))
            ok = false;
        TemplateInfo t = describe(board.get(), QStringLiteral("Welcome"), QStringLiteral("Sign"),
                                  QStringLiteral("A door sign: one word in raised letters inside a routed border."),
                                  {QStringLiteral("door"), QStringLiteral("house"), QStringLiteral("lettering")});
        QDir().mkpath(folder + QStringLiteral("/Sign"));
        ok = packed(folder + QStringLiteral("/Sign/welcome.tvt"), board.get(), t) && ok;
    }
    {
        // A house number cut out of the board on a plaque of its own.
        auto board = plank(10, 6, 0.75);
        Carving* plaque = rectangle(board.get(), 0.4 * Upi, 0.4 * Upi, 9.2 * Upi, 5.2 * Upi, QStringLiteral("Plaque"));
        plaque->forceCutOut(true, false);
        border(board.get(), 0.8);
        if (!lettering(board.get(), QStringLiteral("42"), 5, 3, 3))
            ok = false;
        TemplateInfo t = describe(board.get(), QStringLiteral("House Number"), QStringLiteral("Sign"),
                                  QStringLiteral("A house number in tall letters on a plaque cut out of the board."),
                                  {QStringLiteral("house"), QStringLiteral("number"), QStringLiteral("cut-out")});
        ok = unpacked(folder, QStringLiteral("Sign/house-number.tvn"), board.get(), t) && ok;
    }
    {
        // A relief from a formula inside a border.
        auto board = plank(9, 9, 0.75);
        border(board.get(), 0.4);
        new Carving(board.get(), 0, ripples(768, 768), 1.5 * Upi, 1.5 * Upi, 6 * Upi, 6 * Upi, 0);
        TemplateInfo t = describe(board.get(), QStringLiteral("Ripple Plaque"), QStringLiteral("Plaques"),
                                  QStringLiteral("A dome of rings in a square border: a coaster or a wall plaque."),
                                  {QStringLiteral("relief"), QStringLiteral("coaster")});
        ok = unpacked(folder, QStringLiteral("Plaques/ripple-plaque.tvn"), board.get(), t) && ok;
    }
    {
        // Built to order: the fence starter makes its board from the user's pickets.
        TemplateInfo t;
        t.name = QStringLiteral("Garden Fence");
        t.category = QStringLiteral("Fence");
        t.description = QStringLiteral("One design carved across a run of fence pickets.");
        t.generator = QStringLiteral("fence");
        t.tags = {QStringLiteral("fence"), QStringLiteral("pickets")};
        t.projectPath = folder + QStringLiteral("/Fence/garden-fence.json");
        const QImage shot = fencePicture();
        ok = TemplateCatalog::save(t, &shot) && ok;
    }
    if (!ok)
        std::fprintf(stderr, "hb-templates: some templates could not be written\n");
    return ok ? 0 : 1;
}
