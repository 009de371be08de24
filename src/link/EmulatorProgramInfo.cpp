#include "link/EmulatorProgramInfo.h"

#include "machine/host/Emulator.h"

bool EmulatorProgramInfo::read(const QString& path, QString& text)
{
    Emulator emulator(path);
    const Error e = emulator.info();
    text = emulator.getInfo();
    return !e;
}

void EmulatorProgramInfo::install()
{
    static EmulatorProgramInfo reader;
    ProgramInfoReader::setInstance(&reader);
}
