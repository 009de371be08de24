// Makes a DXF entity of any kind from its record, or returns the one read before under the
// same tag.
#pragma once

class DXFEntity;
class Fio;

class DXFEntityLoader {
public:
    // Null on failure (a partly read entity is destroyed); *fresh tells whether the entity is
    // new to the caller rather than one read before.
    static DXFEntity* load(Fio* fio, bool* fresh = nullptr);
    // Unhooks an entity this loader registered and its caller then destroyed.
    static void forget(Fio* fio, DXFEntity* e);
};
