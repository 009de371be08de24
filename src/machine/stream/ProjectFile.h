// Reads and writes command stream records over a firmware file: the magic on
// creation, then one record at a time. Each ProjectFile decodes into record
// objects of its own, so a dump on the GUI thread and an estimate on the
// emulator thread can read streams at once.
#pragma once

#include "machine/stream/Cmd.h"
#include "machine/stream/DataAccessor.h"
#include "machine/stream/Error.h"

#include <array>
#include <memory>

namespace HB2 {
class Fio;
}

class ProjectFile : public DataAccessor {
public:
    ProjectFile();
    // Closes the file interface when open; never deletes it.
    ~ProjectFile() override;
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    // Opens `file` (not owned) for creation (writes the magic) or reading
    // (checks the magic). 20 without a file, when the open fails or the magic
    // is wrong. `remembered` is kept for reload().
    Error init(HB2::Fio* file, unsigned remembered, bool create);
    // Rewinds for reading: init on the same file interface.
    Error reload();
    void close();
    bool isOpen() const { return _open; }
    const char* fileName() const;
    int fileOffset() const;

    // Reads the record at the next-record offset and advances past it. The
    // record belongs to this object and stays valid until the next call.
    // Not open: 0 and no record. 21 for the old-version tag, 2 for any other
    // unknown tag, a short read or a record running past the file's end; a
    // failure leaves the offset unchanged.
    Error getNextCmd(Cmd*& record);
    Error getNextCmd(int64_t offset, Cmd*& record);
    // Appends one record. On a new stream only a project record may come
    // first: anything else writes nothing and answers 0.
    Error setNextCmd(Cmd* record);

    int dataOffset() const override;
    int setDataOffset(int offset) override;
    int readData(unsigned char* buffer, int count) override;
    int writeData(const unsigned char* buffer, int count) override;

    // Suspends (closes, noting the position) and resumes (reopens for reading
    // at it) an open stream around the removal of the memory card.
    bool safe(bool suspend);

    int64_t nextOffset() const { return _next; }
    int64_t fileLength() const { return _fileLength; }

    // The reader's check before it executes anything: the magic, the CRC-32
    // trailer over every byte before it (20 when either is wrong or the
    // stream is shorter than magic and trailer) and the project record's
    // version 2.0 (21 otherwise). Leaves the file closed.
    static Error checkStream(HB2::Fio* file);

private:
    Cmd* _decoder(uint16_t tag);

    HB2::Fio* _file = nullptr;
    unsigned _remembered = 0;
    bool _open = false;
    bool _haveRecord = false;
    int64_t _recordStart = 0;
    int64_t _next = 0;
    int64_t _fileLength = 0;
    int _suspendedAt = 0;
    std::array<std::unique_ptr<Cmd>, 6> _decoders;
};
