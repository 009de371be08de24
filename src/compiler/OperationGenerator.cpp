/*
 * Passes each element to the Piece method that makes the machine operation for its kind, and
 * registers one shared dispatcher with Piece.
 */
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
    case CutElement::Raster:
        piece.generateRaster(element, next, false, false, error);
        break;
    default:
        // The kind is a plain integer, so a value outside the enum can arrive here; it is logged
        // and error stays untouched.
        qDebug("Warning: Unhandled case: type = %d", int(element->kind));
        break;
    }
}

void OperationGenerator::install()
{
    static OperationGenerator instance;
    // A generator set earlier is kept, so repeated calls change nothing. The instance is static
    // because Piece holds on to its address.
    if (!Piece::generator())
        Piece::setGenerator(&instance);
}
