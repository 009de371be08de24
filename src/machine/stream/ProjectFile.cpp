/*
 * Walks a stream file record by record, in either direction of transfer, and serves as the
 * accessor through which records read and write their own bytes. _next holds the file offset of
 * the next record, while _recordStart is the origin for the data offsets that records and their
 * users see. Reading seeks to _next each time, so moving about inside a record's data does not
 * disturb the sequence; writing simply continues at the file's position. checkStream runs on a
 * closed file and uses a temporary ProjectFile for its last step.
 */
#include "machine/stream/ProjectFile.h"

#include "machine/stream/CmdProject.h"
#include "machine/stream/Crc32.h"
#include "machine/stream/Fio.h"
#include "machine/stream/StreamFormat.h"

#include <climits>
#include <cstring>
#include <vector>

using namespace StreamFormat;

ProjectFile::ProjectFile() = default;

ProjectFile::~ProjectFile()
{
    close();
}

Error ProjectFile::init(HB2::Fio* file, unsigned remembered, bool create)
{
    _haveRecord = false;
    // Closes the file of an earlier init first; reload depends on this, as it opens the same
    // interface again.
    close();
    if (!file)
        return ERR_INVALID_PROJECT;
    _file = file;
    _remembered = remembered;
    compactPiece = false;
    if (create) {
        if (_file->open(HB2::Fio::MODE_CREATE) != 0)
            return ERR_INVALID_PROJECT;
        mode = MODE_NEW;
        if (_file->write(reinterpret_cast<const char*>(MAGIC), MAGIC_SIZE) != MAGIC_SIZE) {
            _file->close();
            return ERR_INVALID_PROJECT;
        }
        _fileLength = _next = MAGIC_SIZE;
    } else {
        if (_file->open(HB2::Fio::MODE_READ) != 0)
            return ERR_INVALID_PROJECT;
        char magic[MAGIC_SIZE];
        if (_file->read(magic, MAGIC_SIZE) != MAGIC_SIZE || std::memcmp(magic, MAGIC, MAGIC_SIZE) != 0) {
            _file->close();
            return ERR_INVALID_PROJECT;
        }
        // The seek to the end yields the length that later bounds each record, and the next one
        // puts the reader just behind the magic.
        _fileLength = _file->seek(0, HB2::Fio::FROM_END);
        _next = _file->seek(MAGIC_SIZE, HB2::Fio::FROM_START);
        mode = MODE_OPEN;
    }
    _open = true;
    return ERR_NONE;
}

Error ProjectFile::reload()
{
    return init(_file, _remembered, false);
}

void ProjectFile::close()
{
    if (_open && _file)
        _file->close();
    _open = false;
    _haveRecord = false;
}

const char* ProjectFile::fileName() const
{
    return _file ? _file->getFilename() : nullptr;
}

int ProjectFile::fileOffset() const
{
    return _file ? _file->tell() : 0;
}

// Finds the decoder for a tag or creates it in the first free slot. Decoders are reused, so
// reading another record of the same kind overwrites the earlier one. Null means that Cmd::create
// gave nothing or that all six slots hold other kinds.
Cmd* ProjectFile::_decoder(uint16_t tag)
{
    for (auto& d : _decoders)
        if (d && d->is(tag))
            return d.get();
    for (auto& d : _decoders)
        if (!d) {
            d = Cmd::create(tag);
            return d.get();
        }
    return nullptr;
}

// Jumps by moving _next, so later sequential calls carry on behind the record read here.
Error ProjectFile::getNextCmd(int64_t offset, Cmd*& record)
{
    if (!_open)
        return ERR_NONE;
    if (offset < 0 || offset > INT_MAX)
        return ERR_FATAL;
    if (_file->seek(int(offset), HB2::Fio::FROM_START) != offset)
        return ERR_FATAL;
    _next = offset;
    return getNextCmd(record);
}

Error ProjectFile::getNextCmd(Cmd*& record)
{
    if (!_open)
        return ERR_NONE;
    if (_next > INT_MAX || _file->seek(int(_next), HB2::Fio::FROM_START) != _next)
        return ERR_FATAL;
    unsigned char tagBytes[2];
    if (_file->read(reinterpret_cast<char*>(tagBytes), 2) != 2)
        return ERR_FATAL;
    const uint16_t tag = getU16BE(tagBytes);
    // The tag is only peeked at: the decoder reads its record from the tag onwards, so the
    // position goes back by two bytes.
    _file->seek(-2, HB2::Fio::FROM_CURRENT);
    // Set before decoding because readData and dataOffset refuse to work without a current record.
    _recordStart = _file->tell();
    _haveRecord = true;
    Cmd* decoder = _decoder(tag);
    if (!decoder)
        return tag == TAG_OLD_VERSION ? ERR_UNSUPPORTED_VERSION : ERR_FATAL;
    if (Error e = decoder->read(this))
        return e;
    // A record's size can come from the file (an operation's data length):
    // one that runs past the end is damaged, and must not move the reader.
    const int64_t end = _next + decoder->size();
    // With a length of 130, a record at 100 of size 40 would end at 140 and is refused; _next
    // stays at 100.
    if (decoder->size() <= 0 || end > _fileLength)
        return ERR_FATAL;
    _next = end;
    record = decoder;
    // From here data offsets count from the first byte the decoder left unread, not from the tag.
    _recordStart = _file->tell();
    _haveRecord = true;
    return ERR_NONE;
}

Error ProjectFile::setNextCmd(Cmd* record)
{
    if (!_open || !record)
        return ERR_NONE;
    if (mode == MODE_NEW) {
        if (record->type() != KIND_PROJECT)
            return ERR_NONE;
        mode = MODE_OPEN;
    }
    // Has to be settled before the project record is written, and holds for the records that
    // follow it.
    if (record->type() == KIND_PROJECT)
        compactPiece = static_cast<CmdProject*>(record)->data().machine() != MACHINE_TARVISH2;
    _recordStart = _file->tell();
    _haveRecord = true;
    if (Error e = record->write(this))
        return e;
    _next += record->size();
    _recordStart = _file->tell();
    _haveRecord = true;
    return ERR_NONE;
}

int ProjectFile::dataOffset() const
{
    if (!_haveRecord || !_file)
        return -1;
    return int(_file->tell() - _recordStart);
}

// Moves only to a target inside the file and returns the offset really in force. With _recordStart
// 200 and a length of 250, offset 49 is reached but 50 leaves the position as it was.
int ProjectFile::setDataOffset(int offset)
{
    if (!_haveRecord || !_file)
        return -1;
    const int64_t target = _recordStart + offset;
    if (offset >= 0 && target < _fileLength)
        _file->seek(int(target), HB2::Fio::FROM_START);
    return int(_file->tell() - _recordStart);
}

int ProjectFile::readData(unsigned char* buffer, int count)
{
    if (!_haveRecord || !_file || count <= 0)
        return 0;
    return _file->read(reinterpret_cast<char*>(buffer), count);
}

int ProjectFile::writeData(const unsigned char* buffer, int count)
{
    if (!_haveRecord || !_file || count <= 0)
        return 0;
    return _file->write(reinterpret_cast<const char*>(buffer), count);
}

bool ProjectFile::safe(bool suspend)
{
    if (!_file)
        return false;
    if (suspend) {
        if (!_open)
            return false;
        _suspendedAt = _file->tell();
        // Closes the interface directly, since close() would also drop _haveRecord; the record
        // state and _next thus survive until the stream is resumed.
        _file->close();
        _open = false;
        return true;
    }
    if (_open || _file->open(HB2::Fio::MODE_READ) != 0)
        return false;
    _file->seek(_suspendedAt, HB2::Fio::FROM_START);
    _suspendedAt = 0;
    _open = true;
    return true;
}

Error ProjectFile::checkStream(HB2::Fio* file)
{
    if (!file || file->open(HB2::Fio::MODE_READ) != 0)
        return ERR_INVALID_PROJECT;
    const int length = file->seek(0, HB2::Fio::FROM_END);
    file->seek(0, HB2::Fio::FROM_START);
    Error result = ERR_INVALID_PROJECT;
    char magic[MAGIC_SIZE];
    if (length >= MAGIC_SIZE + TRAILER_SIZE && file->read(magic, MAGIC_SIZE) == MAGIC_SIZE &&
        std::memcmp(magic, MAGIC, MAGIC_SIZE) == 0) {
        HB2::Crc32 crc;
        crc.update(magic, MAGIC_SIZE);
        std::vector<char> block(64 * 1024);
        // Neither the magic, already fed to the CRC, nor the trailer belongs to the remaining
        // bytes.
        int left = length - MAGIC_SIZE - TRAILER_SIZE;
        bool ok = true;
        while (ok && left > 0) {
            const int n = left < int(block.size()) ? left : int(block.size());
            ok = file->read(block.data(), n) == n;
            crc.update(block.data(), size_t(n));
            left -= n;
        }
        unsigned char trailer[TRAILER_SIZE];
        if (ok && file->read(reinterpret_cast<char*>(trailer), TRAILER_SIZE) == TRAILER_SIZE &&
            getU32BE(trailer) == crc.getCrc32())
            result = ERR_NONE;
    }
    // The reader below opens the same interface itself, so it must be closed first.
    file->close();
    if (result)
        return result;
    ProjectFile reader;
    Cmd* record = nullptr;
    // getNextCmd can answer 0 without delivering a record, hence the separate null test.
    if (reader.init(file, 0, false) || reader.getNextCmd(record) || !record || record->type() != KIND_PROJECT) {
        reader.close();
        return ERR_INVALID_PROJECT;
    }
    const auto& project = static_cast<CmdProject*>(record)->data();
    result = project.major() == VERSION_MAJOR && project.minor() == VERSION_MINOR ? ERR_NONE : ERR_UNSUPPORTED_VERSION;
    reader.close();
    return result;
}
