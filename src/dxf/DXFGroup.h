// A named group of shapes and groups in the workspace, selected and moved as one.
#pragma once

#include "dxf/DXFContainer.h"

class DXFGroup : public DXFContainer {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x4752; // "GR"
    static constexpr unsigned short kVersion = 1;

    DXFGroup(DXFModelItem* parent, QString name) : DXFContainer(parent, std::move(name)) {}

    // The union of the children's boxes, cached; the previous box while the group is empty.
    DoubleRect getBoundingBox() override;
    // Every child first, then the group itself.
    void setSelected(bool selected) override;
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
};
