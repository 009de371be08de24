// Reads SVG drawings from arbitrary bytes through the input guard and the XML
// reader onto a board: a refused or failed import must leave the face empty.
#include "FuzzSupport.h"

#include "board/Board.h"
#include "importers/SvgImporter.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    // One board per process, emptied after every input: making the six face
    // grids anew costs far more than the reading. It lives until the process
    // ends (no destructor runs after the application's).
    static Board* const board =
        new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Fuzz"), false, false, false, false);
    const QString path = FuzzSupport::file(FuzzSupport::bytes(data, size), QStringLiteral(".svg"));
    if (path.isEmpty())
        return 0;
    SvgImporter importer(board, 0, nullptr);
    QString error;
    if (!importer.import(path, error) && (!board->rootList(0).isEmpty() || error.isEmpty()))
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

HB_FUZZ_SEEDS(seeds)
{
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
    // Every path command, absolute and relative, with the number forms.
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
}
