// "--dump-project": one line per carving of a project file, with the rasters
// it holds in memory, and on request the rendered face.
#include "app/ToolModes.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingNodeIterator.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "compiler/PocketRegionData.h"
#include "compiler/VectorGroupData.h"
#include "constraints/Vertex.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/ShapeCarvingOps.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace ToolModes {

// The bound in the return must follow the table: ten names, indexes 0 to 9. Kind 3 gives
// "extrude", while 10 or -1 gives "?".
const char* surfaceKindName(int kind)
{
    static const char* const names[] = {"-",        "contour",  "texture", "extrude",   "revolve",
                                        "sweepCnr", "sweepRnd", "puff",    "sweepRail", "material"};
    return kind >= 0 && kind <= 9 ? names[kind] : "?";
}

// The numbering has a gap: 9 has no name and gives "?", as do 0 and anything above 13.
const char* mergeModeName(int mode)
{
    switch (mode) {
    case 1: return "dominant";
    case 2: return "recessive";
    case 3: return "average";
    case 4: return "add";
    case 5: return "sub";
    case 6: return "emerge";
    case 7: return "inherit";
    case 8: return "above";
    case 10: return "dontCarve";
    case 11: return "fixed";
    case 12: return "inclusive";
    case 13: return "addAbs";
    default: return "?";
    }
}

// Each side is divided by 2^shift and rounded up, so a partly filled last cell counts. With 1001 x
// 500 and shift 2 the step is 4, the grid is 251 x 125, and at 4 bytes a cell that is 125500
// bytes, about 0.12 MB. A negative shift counts as 0, and the 64-bit product keeps large grids
// from overflowing.
double rasterMegabytes(int width, int height, int shift)
{
    const long long step = 1LL << std::max(shift, 0);
    const long long w = (width + step - 1) / step, h = (height + step - 1) / step;
    return double(w * h * 4) / double(1 << 20);
}

QString dumpFileName(const QString& carvingName)
{
    // Names come from the project: a separator or a leading dot would put
    // the picture somewhere else than the folder asked for.
    QString name = carvingName.simplified();
    // simplified() has already trimmed the ends and made each run of white space one blank, so a
    // run becomes a single underscore. "a / b" ends as "a___b": two blanks and one separator.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    // Stops at the first character that is not a dot, so "..x.y" becomes "__x.y" and the inner dot
    // stays.
    for (qsizetype i = 0; i < name.size() && name[i] == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    // A name that is empty or all blanks still needs a file name, and gets a lone underscore.
    return name.isEmpty() ? QStringLiteral("_") : name;
}

namespace {

// Returns a temporary array. Callers take constData() inside the printf statement itself, where
// the temporary lives until the call has finished; a pointer kept longer would dangle.
QByteArray local(const QString& text)
{
    return text.toLocal8Bit();
}

// A relief as a picture: cells at 0 or below red, the others grey from the
// lowest to the highest height. Prints its line and writes the file.
void dumpImage(const Pattern::Data* d, const QString& path, const QString& what)
{
    const int w = d->width(), h = d->height();
    float low = 0, high = 0;
    long zeroOrLess = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float v = d->cell(x, y);
            // The first cell sets both bounds, so a relief lying wholly below 0 reports its real
            // maximum and not the starting 0.
            if ((x == 0 && y == 0) || v < low)
                low = v;
            if ((x == 0 && y == 0) || v > high)
                high = v;
            zeroOrLess += v <= 0;
        }
    }
    // A flat relief has no spread; a range of 1 avoids dividing by zero below.
    const double range = high > low ? double(high) - low : 1.0;
    QImage image(w, h, QImage::Format_RGB32);
    // An empty relief, or one too large to allocate, gives a null image. Painting and saving are
    // skipped then, but the statistics line is still printed.
    for (int y = 0; y < h && !image.isNull(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float v = d->cell(x, y);
            if (v <= 0) {
                line[x] = 0xFFFF0000;
            } else {
                // The scale starts at the lowest height of all, red cells included. With low -50
                // and high 50, a cell at 25 gets 75 * 255 / 100, cut to 191, so the grey cells of
                // such a relief start near 127 and not at black.
                const int level = std::clamp(int((v - low) * 255.0 / range), 0, 255);
                line[x] = qRgb(level, level, level);
            }
        }
    }
    if (!image.isNull())
        image.save(path, "PNG");
    const double share = w && h ? 100.0 * double(zeroOrLess) / (double(w) * h) : 0.0;
    if (what.isEmpty())
        std::printf("   -> %s  min %.1f max %.1f  zero/negative px %ld (%.2f%%)\n", local(path).constData(),
                    double(low), double(high), zeroOrLess, share);
    else
        std::printf("   -> %s  %s %dx%d  min %.1f max %.1f  zero/negative px %ld (%.2f%%)\n", local(path).constData(),
                    local(what).constData(), w, h, double(low), double(high), zeroOrLess, share);
}

// Lists the vertices and, where there is a path, measures its samples. `upm` is a divisor
// throughout, so it must not be 0; dumpCarving replaces a value of 0 or less by 1.
void dumpVertices(Carving* c, double upm)
{
    // Slot 0 of both tables is the answer for values outside 1 to 7; the range tests below depend
    // on these lengths.
    static const char* const types[] = {"?", "dim", "mid", "rot", "seg", "center", "cutout", "anchor"};
    static const char* const forms[] = {"?", "line", "sine", "spiral", "oldarc", "arc", "bezier", "spline"};
    const QList<Vertex*>& vertices = c->vertices();
    std::printf("   carving \"%s\" type=%d closed=%d verts=%d\n", local(c->name).constData(), c->carvingType(),
                int(c->closed), int(vertices.size()));
    const Vertex* centre = nullptr;
    for (const Vertex* v : vertices) {
        const int type = int(v->vertexType), form = int(v->form);
        // The first vertex of type 5, "center" in the table above, becomes the reference for the
        // radii measured along the path; later ones are ignored.
        if (type == 5 && !centre)
            centre = v;
        std::printf("      %-6s %-6s int=%d  (%8.4f, %8.4f)  r=%8.4f", types[type >= 1 && type <= 7 ? type : 0],
                    forms[form >= 1 && form <= 7 ? form : 0], int(v->join), v->x() / upm, v->y() / upm,
                    v->radius() / upm);
        if (v->hasCenter()) {
            const D<double> at = v->center();
            std::printf("  ctr=(%8.4f, %8.4f)%s", at.dx / upm, at.dy / upm, v->isArcReversed() ? " REV" : "");
        }
        std::printf("\n");
    }
    if (SmPath* path = c->getSmPath()) {
        path->evaluate(1.0);
        const long n = path->sampleCount();
        std::printf("      smpath: %ld points", n);
        // Distances of the samples from that vertex: equal minimum and maximum mean the samples
        // lie on a circle around it, and a gap between them shows how far the path strays. The
        // position printed for the minimum is in board coordinates, not relative to the centre.
        if (centre && n > 2) {
            double low = 0, high = 0, lowX = 0, lowY = 0;
            for (long i = 0; i < n; ++i) {
                double x = 0, y = 0;
                path->getPoint(i, x, y);
                const double r = std::hypot(x - centre->x(), y - centre->y());
                if (i == 0 || r < low) {
                    low = r;
                    lowX = x;
                    lowY = y;
                }
                high = std::max(high, r);
            }
            std::printf("  r: min %.4f max %.4f  (min at %.4f,%.4f)", low / upm, high / upm, lowX / upm, lowY / upm);
        }
        std::printf("\n");
    }
}

// Prints the detail lines first and the table row after them, so details belong to the row below.
// The memory of the carving's own pattern and of its surface relief is added to `total`, which the
// caller sets to 0 beforehand.
void dumpCarving(Board& board, int face, Carving* c, double* total)
{
    // With no usable scale the lengths come out in raw units instead of dividing by zero.
    const double upm = board.upm > 0 ? board.upm : 1;
    Cut* cut = c->currentCut;
    const QString pngFolder = qEnvironmentVariable("HB_DUMP_PNG");
    // Naming a picture folder also turns these lines on, as if HB_DUMP_CUTS were set.
    if (cut && (!pngFolder.isEmpty() || qEnvironmentVariableIsSet("HB_DUMP_CUTS"))) {
        const Bit* bit = cut->bit;
        const int passUnits = int(double(cut->routMaxPassDepth));
        std::printf("   cut: depth %.4fin (%d u)  dia %.4fin  pass %.4fin  board %.4fin\n", double(cut->depth) / upm,
                    int(double(cut->depth)), bit ? double(bit->width()) : 0.0, passUnits / upm,
                    board.faceDepthUnits(face) / upm);
    }
    // Pocket data of another class prints nothing. The two depths are printed as stored, without
    // the division by upm used for the cut.
    if ((!pngFolder.isEmpty() || qEnvironmentVariableIsSet("HB_DUMP_CUTS")) && c->pocketData) {
        if (const auto* pocket = dynamic_cast<const PocketRegionData*>(c->pocketData))
            std::printf("   pocket: depth %.4fin  pass %.4fin\n", pocket->depth, pocket->maxPassDepth);
    }
    // Null unless surface, pattern and body all exist, so the tests further down need to check
    // only `relief`.
    const Pattern* relief = c->surface && c->surface->pattern && c->surface->pattern->body ? c->surface->pattern
                                                                                             : nullptr;
    // Statistics are taken from a full grid. A relief without one is passed over here but still
    // gets its memory row below.
    if (relief && relief->body->grid) {
        const Pattern::Data* d = relief->body;
        const long w = d->width(), h = d->height();
        long nonZero = 0;
        float low = 0, high = 0;
        for (long y = 0; y < h; ++y) {
            for (long x = 0; x < w; ++x) {
                const float v = d->cell(int(x), int(y));
                if (v != 0)
                    ++nonZero;
                if ((x == 0 && y == 0) || v < low)
                    low = v;
                if ((x == 0 && y == 0) || v > high)
                    high = v;
            }
        }
        const long all = w * h;
        // The range is cut to whole numbers towards zero, so a lowest value of -0.5 shows as 0.
        std::printf("   relief: %ldx%ld, %ld of %ld cells non-zero (%.1f%%), range %d..%d\n", w, h, nonZero, all,
                    all ? 100.0 * double(nonZero) / double(all) : 0.0, int(low), int(high));
    }
    double x = 0, y = 0, width = 0, height = 0;
    // Measured once here; the width and height are used again in the table row at the end.
    c->dimensions(&x, &y, &width, &height);
    Carving* master = c->mirrorSource();
    const double depthIn = cut ? double(cut->depth) / upm : 0.0;
    std::printf("   \"%s\": at (%d,%d) merge=%s mirrorType=%d %s%s depth=%.4f in\n", local(c->name).constData(),
                int(std::lround(x)), int(std::lround(y)), mergeModeName(c->mergeType), c->mirrorType(),
                master ? "mirror child of " : "master", master ? local(master->name).constData() : "", depthIn);

    if (qEnvironmentVariableIsSet("HB_DUMP_VERTS"))
        dumpVertices(c, upm);

    if (!pngFolder.isEmpty()) {
        // run() has moved into the data folder by now, so a relative folder is resolved against
        // the one the program was started in.
        const QString folder = AppArguments::absolutePath(pngFolder, AppArguments::launchFolder());
        const QString name = dumpFileName(c->name);
        // Patterns along a path: the laid-out relief stands for the carving's own.
        Pattern shown = c->pattern;
        if (PatternTrajectory* t = c->trajectory) {
            int px = 0, py = 0;
            // Without installed shape operations the laid-out pattern is empty, and the carving's
            // own pattern stays the one shown.
            const Pattern laid = ShapeCarvingOps::instance() ? ShapeCarvingOps::instance()->trajectoryPattern(t, &px, &py)
                                                            : Pattern();
            if (laid.body) {
                std::printf("   (trajectory pattern %d x %d; working board %d x %d)\n", laid.width(), laid.height(),
                            t->board ? t->board->faceWidthUnits(0) : -1, t->board ? t->board->faceHeightUnits(0) : -1);
                shown = laid;
            }
        }
        // Cells can be drawn from a full grid or from a reduced one; with neither there is no
        // picture. The prefixes "pat_" and "surf_" keep a carving's two pictures apart.
        if (shown.body && (shown.body->grid || shown.body->isReduced()))
            dumpImage(shown.body, folder + QStringLiteral("/pat_") + name + QStringLiteral(".png"), QString());
        if (relief && (relief->body->grid || relief->body->isReduced()))
            dumpImage(relief->body, folder + QStringLiteral("/surf_") + name + QStringLiteral(".png"),
                      QStringLiteral("surface relief"));
    }

    // Read from the carving again and not from `shown`: the row reports what the carving itself
    // holds, even where the picture is of a pattern laid along a path.
    const Pattern::Data* own = c->pattern.body;
    const int rw = own ? own->width() : 0, rh = own ? own->height() : 0, shift = own ? own->reduceShift : 0;
    const double mb = own ? rasterMegabytes(rw, rh, shift) : 0.0;
    const int kind = c->surface ? int(c->surface->type) : 0;
    // The column widths match the heading printed by dumpProject, so change the two together. The
    // name is cut to 22 characters to keep the columns in line.
    std::printf("%-5d %-22s %-9s %6d %6d %5dx%-5d %5d %9.2f  %d\n", c->renderId,
                local(c->name.left(22)).constData(), surfaceKindName(kind), int(std::lround(width)),
                int(std::lround(height)), rw, rh, shift, mb, cut ? cut->tabCount() : 0);
    *total += mb;
    // The surface relief is a second raster in memory, so it gets its own row with the first
    // columns blank and counts towards the total.
    if (relief) {
        const Pattern::Data* d = relief->body;
        const double smb = rasterMegabytes(d->width(), d->height(), d->reduceShift);
        std::printf("%-5s %-22s %-9s %6s %6s %5dx%-5d %5d %9.2f   (surface relief)\n", "", "", "", "", "", d->width(),
                    d->height(), d->reduceShift, smb);
        *total += smb;
    }
}

// Renders the board and reports on face 0 alone. It changes the board's resolution in preview
// mode, which affects whatever uses the board afterwards.
void dumpRender(Board& board)
{
    const QByteArray mode = qgetenv("HB_RENDER");
    // Only the exact value "preview" picks the size-based resolution; with any other value the
    // board renders at the resolution it already has.
    if (mode == "preview") {
        board.setFullResPreview(false, false);
        const int ssf = board.sizeBasedPreviewSsf();
        board.setResolutionSubsampleFactor(ssf, false);
        std::printf("preview resolution: ssf %d\n", ssf);
    }
    board.render(false, true);
    // The grid is read straight after this, so the render's tasks have to be finished first.
    board.waitTasks();
    const FaceGrid& grid = board.grids[0];
    float deepest = 0;
    long above = 0, sampled = 0;
    // Every fourth row and column is read, about one cell in sixteen: a 400 x 400 grid gives 10000
    // samples. Both figures are therefore estimates, and a cut narrower than the step can be
    // missed.
    for (int row = 0; row < grid.rows(); row += 4) {
        for (int col = 0; col < grid.columns(); col += 4) {
            const float v = grid.z[qsizetype(row) * grid.columns() + col];
            deepest = std::max(deepest, v);
            above += v > 0;
            ++sampled;
        }
    }
    const double upm = board.upm > 0 ? board.upm : 1;
    // The depth in inches is the grid value over 16 times upm: with upm 100, a value of 1600
    // prints as 1.0000 in.
    std::printf("rendered: deepest %.1f units (%.4f in), %.1f%% of the face cut\n", double(deepest),
                double(deepest) / (16.0 * upm), sampled ? 100.0 * double(above) / double(sampled) : 0.0);
    const QString zPath = qEnvironmentVariable("HB_DUMP_Z");
    if (!zPath.isEmpty() && !grid.isEmpty()) {
        const QString path = AppArguments::absolutePath(zPath, AppArguments::launchFolder());
        // The file is the bare grid, row after row of floats in the machine's byte order with no
        // header, so a reader must know the rows and columns. A grid of 1000 x 500 takes 2000000
        // bytes.
        QByteArray bytes(reinterpret_cast<const char*>(grid.z.get()),
                         qsizetype(grid.rows()) * grid.columns() * qsizetype(sizeof(float)));
        if (writeWhole(path, bytes))
            std::printf("heightmap written to %s\n", local(path).constData());
    }
}

} // namespace

// The settings of every vector group that holds region data, face 0 then
// face 3.
static void dumpVectorGroups(Board& board)
{
    auto bitName = [](const Bit* bit) { return bit ? local(bit->description.name) : QByteArray("<none>"); };
    for (int face : {0, 3}) {
        CarvingNodeIterator it(board.roots[face], CarvingNodeIterator::GroupsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true)) {
            auto* group = dynamic_cast<CarvingVectorGroup*>(node);
            CarvingVectorGroupData* data = group ? group->vectorGroupData : nullptr;
            if (!data)
                continue;
            // Null when the data is of another class; step-over and region count then print as 0
            // while the rest of the lines stay valid.
            const auto* regions = dynamic_cast<const VectorGroupData*>(data);
            std::printf("vector group \"%s\": conform=%d boundaryEnabled=%d hidden=%d\n",
                        local(group->name).constData(), int(group->conform), int(data->boundaryEnabled),
                        int(data->hidden));
            std::printf("   boundary bit: %s\n", bitName(data->boundaryBit).constData());
            std::printf("   pocket bit  : %s\n", bitName(data->pocketCutBit()).constData());
            std::printf("   maxDepth %.4f in  stepover %d%%  regions %d\n", data->vectorDepth(),
                        regions ? int(std::lround(regions->stepOverPercent)) : 0,
                        regions ? int(regions->regions.size()) : 0);
        }
    }
}

int dumpProject(const QStringList& args)
{
    const QString path = pathArgument(args, 2);
    // The board belongs to this function and is freed on each way out. The null argument says that
    // the header version is not wanted.
    std::unique_ptr<Board> board(readProjectFile(path, nullptr));
    if (!board) {
        std::fprintf(stderr, "--dump-project: cannot read %s\n", local(path).constData());
        return 2;
    }
    std::printf("project : %s\n", local(path).constData());
    std::printf("board   : %d x %d, upm %d\n", board->faceWidthUnits(0), board->faceHeightUnits(0), board->upm);
    std::printf("%-5s %-22s %-9s %6s %6s %11s %5s %9s  %s\n", "id", "name", "surface", "w", "h", "raster", "shift",
                "MB", "tabs");
    // Done before the listing, so the rows, the render and the closing report describe the cleaned
    // board. The change is made in memory; nothing here writes the project back.
    if (!board->duplicateVertices.isEmpty() && qEnvironmentVariableIsSet("HB_FIX_DUPS")) {
        const int flagged = int(board->duplicateVertices.size());
        const int removed = board->removeDuplicateVertices();
        std::printf("duplicate vertices: %d flagged, %d removed\n", flagged, removed);
    }
    double total = 0;
    for (int face : {0, 3}) {
        // The CarvingsOnly filter is what allows the static_cast below without a check.
        CarvingNodeIterator it(board->roots[face], CarvingNodeIterator::CarvingsOnly);
        for (CarvingNode* node = it.toFirst(); node; node = it.nav(true))
            dumpCarving(*board, face, static_cast<Carving*>(node), &total);
    }
    std::printf("total raster in memory: %.1f MB\n", total);
    // Pushes the listing out before the render, so it is already readable while a long render runs
    // and is kept if the render ends the program.
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("HB_RENDER"))
        dumpRender(*board);
    dumpVectorGroups(*board);
    // Lists what is still flagged at this point: every duplicate when HB_FIX_DUPS is unset, or
    // what the removal left.
    if (!board->duplicateVertices.isEmpty()) {
        std::printf("duplicate vertices: %d\n", int(board->duplicateVertices.size()));
        const double upm = board->upm > 0 ? board->upm : 1;
        for (Vertex* v : board->duplicateVertices) {
            // A vertex whose owner is not a Carving, or that has none, is listed with the name
            // "?".
            auto* owner = dynamic_cast<Carving*>(v->carving);
            std::printf("   \"%s\" at (%.4f, %.4f)\n", owner ? local(owner->name).constData() : "?", v->x() / upm,
                        v->y() / upm);
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace ToolModes
