/*
 * Keeps a board's rectangle and margins, and emits update() whenever the rectangle is set, moved
 * or resized here. Selection is passed on as a signal and not stored. Saving writes the item head,
 * the root part and then the margins, and loading reads them back in that order.
 */
#include "dxf/DXFBoard.h"

#include "core/Fio.h"

#include <cmath>

DXFBoard::DXFBoard(DXFModelItem* parent, QString name, DoubleRect rect, double horizontalMargin,
                   double verticalMargin)
    : DXFRootItem(parent, std::move(name)), _horizontalMargin(horizontalMargin),
      _verticalMargin(verticalMargin)
{
    _boundingBox = rect;
    emit update();
}

void DXFBoard::moveBy(double dx, double dy)
{
    _boundingBox.minX += dx;
    _boundingBox.minY += dy;
    _boundingBox.maxX += dx;
    _boundingBox.maxY += dy;
    emit update();
}

void DXFBoard::resize(double w, double h)
{
    _boundingBox.maxX = _boundingBox.minX + w;
    _boundingBox.maxY = _boundingBox.minY + h;
    emit update();
}

void DXFBoard::moveTo(double x, double y)
{
    // The size is taken before the rectangle is overwritten, so the board moves without changing
    // it.
    const double w = _boundingBox.maxX - _boundingBox.minX;
    const double h = _boundingBox.maxY - _boundingBox.minY;
    _boundingBox = DoubleRect{x, y, x + w, y + h};
    emit update();
}

void DXFBoard::setSelected(bool selected)
{
    // Deselecting does nothing; another board becomes current by being selected itself.
    if (selected)
        emit updateBoardSelection(this);
}

bool DXFBoard::save(Fio* fio) const
{
    bool already = false;
    if (!DXFModelItem::save(fio, kMagic, kVersion, &already))
        return false;
    // The magic is written a second time ahead of the margins; load() verifies it there to be sure
    // that it stands at the board's own part.
    return already || (_saveRootPart(fio) && fio->writeMagic(kMagic, kVersion) &&
                       fio->writeFloat(_horizontalMargin) && fio->writeFloat(_verticalMargin));
}

bool DXFBoard::load(Fio* fio)
{
    if (!DXFRootItem::load(fio) || !fio->readVerifyMagic(kMagic, kVersion))
        return false;
    // Read into locals, so a failed or non-finite read leaves the present margins alone. A NaN
    // here would spread into marginRect().
    double h = 0, v = 0;
    if (!fio->readFloat(&h) || !fio->readFloat(&v))
        return false;
    if (!std::isfinite(h) || !std::isfinite(v)) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    _horizontalMargin = h;
    _verticalMargin = v;
    return true;
}
