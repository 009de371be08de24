// An item at the top of the workspace tree: a board or one of the model's two lists.
// Deselecting an item stops climbing here.
#pragma once

#include "dxf/DXFContainer.h"

class DXFRootItem : public DXFContainer {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x5249; // "RI"
    static constexpr unsigned short kVersion = 1;

    DXFRootItem(DXFModelItem* parent, QString name) : DXFContainer(parent, std::move(name)) {}

    bool load(Fio* fio) override;

protected:
    bool _saveRootPart(Fio* fio) const;
};
