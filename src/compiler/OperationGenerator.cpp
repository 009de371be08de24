#include "compiler/OperationGenerator.h"

#include <QDebug>

void OperationGenerator::generate(Piece& piece, CutElement* element, CutElement* next, Error& error)
{
    if (!element)
        return;
    switch (element->kind) {
    case CutElement::Vector:
    case CutElement::Pocket:
        piece.generateVector(element, next, false, false, error);
        break;
    case CutElement::CutThru:
        piece.generateCutThru(element, next, false, false, error);
        break;
    case CutElement::Drill:
        piece.generateDrill(element, next, false, false, error);
        break;
    case CutElement::Keyhole:
        piece.generateKeyhole(element, next, false, false, error);
        break;
    case CutElement::EdgeRout:
        piece.generateEdgeRout(element, next, false, false, error);
        break;
    default:
        // Relief rasters have no generator yet: fail rather than leave the
        // relief uncut in a program reported as whole.
        qDebug("no tool paths for element kind %d", int(element->kind));
        piece.fail(QStringLiteral("Relief carving cannot be compiled into tool paths yet."));
        error |= ERR_FATAL;
        break;
    }
}

void OperationGenerator::install()
{
    static OperationGenerator instance;
    if (!Piece::generator())
        Piece::setGenerator(&instance);
}
