// The information text of a newer-line machine program on a card: the
// emulated firmware reads the program's records (project, pieces with their
// sizes and carve times, faces, bits, operations) and dumps them as text.
#pragma once

#include "link/CardFileSources.h"

class EmulatorProgramInfo : public ProgramInfoReader {
public:
    bool read(const QString& path, QString& text) override;

    // Makes the emulator the program information of the memory-card dialog.
    static void install();
};
