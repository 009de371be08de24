// The operation generator the builder uses: each cut element goes to the
// piece's generator of its kind.
#pragma once

#include "compiler/Piece.h"

class OperationGenerator : public CutGenerator {
public:
    void generate(Piece& piece, CutElement* element, CutElement* next, Error& error) override;
    bool vectorsThroughPiece() const override { return true; }

    // Installs the process-wide instance unless another generator is in
    // place (a test's stand-in).
    static void install();
};
