#include "app/TemplateCatalogAdapter.h"

#include "templates/TemplateCatalog.h"

void TemplateCatalogAdapter::install()
{
    static TemplateCatalogAdapter adapter;
    TemplateCatalogProvider::setInstance(&adapter);
}

bool TemplateCatalogAdapter::available() const
{
    return TemplateCatalog::available();
}

bool TemplateCatalogAdapter::skipToBoard(Fio* fio)
{
    return TemplateCatalog::skipToBoard(fio);
}

void TemplateCatalogAdapter::unlockCutouts(Board* board, bool recordUndo)
{
    TemplateCatalog::unlockCutouts(board, recordUndo);
}

void TemplateCatalogAdapter::repairShrunkRise(Board* board)
{
    TemplateCatalog::repairShrunkRise(board);
}

// The window names the sides width and height; the catalogue's are the
// board's length (along x) and width (along y), in inches.
bool TemplateCatalogAdapter::scaleBoard(Board* board, double width, double height)
{
    return TemplateCatalog::scaleBoard(board, width, height);
}
