// One board of the workspace: its rectangle in workspace units and the margins added around it
// when its project board is made. Shapes inside the rectangle belong to it.
#pragma once

#include "dxf/DXFRootItem.h"

class DXFBoard : public DXFRootItem {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x4244; // "BD"
    static constexpr unsigned short kVersion = 1;

    DXFBoard(DXFModelItem* parent, QString name, DoubleRect rect, double horizontalMargin,
             double verticalMargin);

    DoubleRect getBoundingBox() override { return _boundingBox; }
    void moveBy(double dx, double dy) override;
    // A new size from the minimum corner.
    void resize(double w, double h) override;
    // A board has no flag of its own: selecting it asks to become the current board.
    void setSelected(bool selected) override;
    // The model sizes boards itself; the rectangle stays.
    void scale(double) override {}
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;

    void moveTo(double x, double y);
    // The rectangle grown by the margins on each side: the project board's extent.
    DoubleRect marginRect() const
    {
        return DoubleRect{_boundingBox.minX - _horizontalMargin, _boundingBox.minY - _verticalMargin,
                          _boundingBox.maxX + _horizontalMargin, _boundingBox.maxY + _verticalMargin};
    }
    double horizontalMargin() const { return _horizontalMargin; }
    double verticalMargin() const { return _verticalMargin; }
    void setMargins(double horizontal, double vertical)
    {
        _horizontalMargin = horizontal;
        _verticalMargin = vertical;
    }

signals:
    void updateBoardSelection(DXFModelItem* item);

private:
    double _horizontalMargin = 0;
    double _verticalMargin = 0;
};
