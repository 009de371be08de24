// The workspace's unassigned list (shapes on no board) or its deleted list (what the user
// deleted, kept until it is restored).
#pragma once

#include "dxf/DXFRootItem.h"

class DXFList : public DXFRootItem {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x4C49; // "LI"
    static constexpr unsigned short kVersion = 1;

    DXFList(DXFModelItem* parent, QString name) : DXFRootItem(parent, std::move(name)) {}

    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
};
