// Reads SVG drawings from arbitrary bytes through the input guard and either
// the XML reader or the fill-resolving reader (first byte) onto a board: a
// refused or failed import must leave the face empty.
#include "FuzzSupport.h"

#include "board/Board.h"
#include "importers/SvgImporter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int ReaderCount = 2;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // First: Qt's SVG renderer of the fill-resolving reader needs the GUI application.
    FuzzSupport::application();
    if (size < 1)
        return 0;
    // One board per process, emptied after every input: making the six face
    // grids anew costs far more than the reading. It lives until the process
    // ends (no destructor runs after the application's). A small one (2 x 2
    // in): a drawing is scaled to fit the board, and the outlines it becomes
    // have points in proportion to its size on it, each added point costing
    // in proportion to the points before it; every size runs the same code.
    static Board* const board =
        new Board(128, 256, 256, 96, Board::Inches, QStringLiteral("Fuzz"), false, false, false, false);
    const int reader = data[0] % ReaderCount;
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data + 1, size - 1), QStringLiteral(".svg"));
    if (path.isEmpty())
        return 0;
    SvgImporter importer(board, 0, nullptr);
    QString error;
    bool ok = false;
    if (reader == 0) {
        ok = importer.import(path, error);
    } else {
        // Fills resolved with centre lines: every step of the reader runs.
        importer.resolveFills = true;
        importer.centreLines = (size & 1) != 0;
        ok = importer.importNano(path, error);
        if (ok) {
            const QString out = path + QStringLiteral(".resolved.svg");
            importer.writeResolvedSvg(out);
            QFile::remove(out);
        }
    }
    if (!ok && (!board->rootList(0).isEmpty() || error.isEmpty()))
        std::abort();
    board->removeAllNodes();
    return 0;
}

namespace {

QByteArray svgOf(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 100 100\">\n" +
           body + "\n</svg>\n";
}

} // namespace

HB_FUZZ_SEEDS(all)
{
    // Every seed for both readers.
    struct Both {
        FuzzSeeds& seeds;
        void add(const QString& name, const QByteArray& bytes)
        {
            seeds.add(name + QStringLiteral("-xml"), 0, bytes);
            seeds.add(name + QStringLiteral("-nano"), 1, bytes);
        }
    } seeds{all};
    // Every element kind.
    seeds.add(QStringLiteral("circle"), svgOf("<circle cx=\"50\" cy=\"40\" r=\"20\"/>"));
    seeds.add(QStringLiteral("ellipse"), svgOf("<ellipse cx=\"50\" cy=\"40\" rx=\"30\" ry=\"10\"/>"));
    seeds.add(QStringLiteral("rect"), svgOf("<rect x=\"10\" y=\"10\" width=\"40\" height=\"30\"/>"));
    seeds.add(QStringLiteral("square"), svgOf("<rect x=\"10\" y=\"10\" width=\"40\" height=\"40\"/>"));
    seeds.add(QStringLiteral("rounded-rect"), svgOf("<rect x=\"10\" y=\"10\" width=\"60\" height=\"30\" rx=\"5\" ry=\"8\"/>"));
    seeds.add(QStringLiteral("line"), svgOf("<line x1=\"0\" y1=\"0\" x2=\"80\" y2=\"60\"/>"));
    seeds.add(QStringLiteral("polygon"), svgOf("<polygon points=\"0,0 40,0 40,40 0,0\"/>"));
    seeds.add(QStringLiteral("polyline"), svgOf("<polyline points=\"0 50,40 50 40 90 7\"/>"));
    seeds.add(QStringLiteral("groups-and-defs"),
              svgOf("<title>t</title><desc>d</desc><metadata><x/></metadata><defs><g id=\"a\"><circle r=\"5\"/>"
                    "<path d=\"M0 0 L 10 10\"/></g></defs><g id=\"b\"><use href=\"#a\"/><use xlink:href=\"#a\"/></g>"
                    "<switch><foreignObject><p/></foreignObject><rect width=\"9\" height=\"9\"/></switch>"));
    // Transforms, viewports, symbols and what draws nothing.
    seeds.add(QStringLiteral("transforms"),
              svgOf("<g transform=\"translate(10 5) rotate(30 2 2) scale(2,1)\"><rect width=\"9\" height=\"4\" "
                    "rx=\"1\" transform=\"skewX(20) skewY(-10)\"/><ellipse rx=\"5\" ry=\"2\" "
                    "transform=\"matrix(1 .5 -.5 1 3 3)\"/></g><circle r=\"3\" transform=\"rotate(\"/>"));
    seeds.add(QStringLiteral("nested-viewports"),
              svgOf("<svg x=\"10\" y=\"10\" width=\"50%\" height=\"20\" viewBox=\"0 0 10 10\" "
                    "preserveAspectRatio=\"xMaxYMin slice\"><circle cx=\"5\" cy=\"5\" r=\"5\"/>"
                    "<svg viewBox=\"0 0 0 1\"><path d=\"M0 0 H 3\"/></svg></svg>"));
    seeds.add(QStringLiteral("symbols"),
              svgOf("<defs><symbol id=\"s\" viewBox=\"0 0 4 4\"><path d=\"M0 0 L4 4 L0 4 z\"/><use href=\"#u\"/>"
                    "</symbol><linearGradient id=\"g\"/><clipPath id=\"c\"><rect width=\"1e3\" height=\"8e2\"/>"
                    "</clipPath></defs><use id=\"u\" href=\"#s\" x=\"5\" width=\"40\" height=\"10\" "
                    "clip-path=\"url(#c)\"/><text>t</text><image/><g style=\"display: none\"><rect width=\"1\"/></g>"));
    // Every path command, absolute and relative, with the number forms.
    // Open stroked runs under a clip rectangle, as plotting libraries draw them.
    seeds.add(QStringLiteral("clipped-open-path"),
              svgOf("<defs><clipPath id=\"plot\"><rect x=\"10\" y=\"10\" width=\"60\" height=\"40\"/></clipPath></defs>"
                    "<path clip-path=\"url(#plot)\" style=\"fill:none;stroke:#000\" d=\"M0 30 L20 0 L40 60 L60 -5 L90 30\"/>"
                    "<polyline clip-path=\"url(#plot)\" points=\"0,0 100,60\"/>"));
    seeds.add(QStringLiteral("path-lines"), svgOf("<path d=\"M10-20 L30 0 H 50 V 40 h-5 v-5 l 3 3 Z m 5 5 l1e1,2E+1 .5.5z\"/>"));
    seeds.add(QStringLiteral("path-curves"),
              svgOf("<path fill=\"none\" d=\"M0 0 C 10 10 20 10 30 0 S 50 -10 60 0 c 5 5 10 5 15 0 s 10 -5 15 0 "
                    "Q 100 20 110 0 T 130 0 q 5 5 10 0 t 10 0\"/>"));
    seeds.add(QStringLiteral("path-arcs"),
              svgOf("<path d=\"M 10 0 A 10 10 0 0 1 -1.7 9.8 a 5 3 30 1 0 20 10 A 1 1 0 0 1 40 0 A 0 5 0 0 1 50 5\"/>"));
    seeds.add(QStringLiteral("path-subpaths"), svgOf("<path d=\"M 0 0 L 10 0 M 20 0 L 30 0 L 30 5 Z L 5 5\"/>"));
    // The guard's hostile cases, cut to seed size.
    seeds.add(QStringLiteral("entities-nested"),
              "<!DOCTYPE svg [<!ENTITY a \"x\"><!ENTITY b \"&a;&a;\">]><svg><desc>&b;</desc></svg>");
    seeds.add(QStringLiteral("entity-used"),
              "<!DOCTYPE svg [<!ENTITY r \"20\">]><svg><circle cx=\"40\" cy=\"40\" r=\"&r;\"/>&r;&r;</svg>");
    seeds.add(QStringLiteral("entity-external"),
              "<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><svg><desc>&e;</desc></svg>");
    seeds.add(QStringLiteral("entity-parameter"), "<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><svg/>");
    QByteArray deep = "<svg>";
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    seeds.add(QStringLiteral("nesting"), deep + "<circle r=\"1\"/>");
    seeds.add(QStringLiteral("definition-uses-itself"),
              svgOf("<defs><g id=\"a\"><circle r=\"3\"/><use href=\"#a\"/></g></defs><use href=\"#a\"/>"));
    QByteArray multiply = "<defs><g id=\"g0\"><circle r=\"3\"/></g>";
    for (int i = 1; i <= 6; ++i)
        multiply += QStringLiteral("<g id=\"g%1\"><use href=\"#g%2\"/><use href=\"#g%2\"/></g>").arg(i).arg(i - 1).toUtf8();
    seeds.add(QStringLiteral("definitions-multiply"), svgOf(multiply + "</defs><use href=\"#g6\"/>"));
    seeds.add(QStringLiteral("overflowing-number"), svgOf("<path d=\"M0 0 L 1e999 5\"/><circle r=\"4\"/>"));
    seeds.add(QStringLiteral("use-before-broken-definition"),
              svgOf("<circle cx=\"5\" cy=\"5\" r=\"5\"/><use href=\"#d\"/><defs><g id=\"d\"><path d=\"M 0 0 C 1 2\"/>"
                    "</g></defs>"));
    seeds.add(QStringLiteral("not-svg"), "<html><body/></html>");
    // What the fill-resolving reader composes: ink, paper, holes, gradients, ribbons.
    seeds.add(QStringLiteral("ink-and-paper"),
              svgOf("<circle cx=\"50\" cy=\"50\" r=\"45\"/><path fill=\"#fff\" d=\"M50 20 L60 70 L30 40 L70 40 "
                    "L40 70 Z\"/><rect x=\"5\" y=\"5\" width=\"90\" height=\"3\" fill=\"#222\"/>"));
    seeds.add(QStringLiteral("evenodd-and-gradient"),
              svgOf("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient></defs>"
                    "<path fill-rule=\"evenodd\" fill=\"url(#g)\" d=\"M0 0 H100 V100 H0 Z M25 25 H75 V75 H25 Z\"/>"
                    "<g transform=\"rotate(30 50 50)\" style=\"display:none\"><rect width=\"9\" height=\"9\"/></g>"
                    "<text x=\"5\" y=\"9\">Oak</text><image href=\"file:///etc/passwd\"/>"));
    seeds.add(QStringLiteral("use-cycle"),
              svgOf("<g id=\"a\"><rect width=\"3\" height=\"3\"/><use href=\"#b\"/></g><g id=\"b\"><use href=\"#a\"/></g>"));
}
