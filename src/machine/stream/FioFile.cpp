#include "machine/stream/FioFile.h"

#include <QFile>

namespace HB2 {

FioFile::FioFile() = default;

FioFile::FioFile(const char* path)
    : _file(std::make_unique<QFile>(QString::fromUtf8(path ? path : "")))
    , _filename(path ? path : "")
{
}

FioFile::~FioFile() = default;

int FioFile::open(ModeEnum mode)
{
    if (_file && _file->isOpen())
        close();
    _state = STATE_OK;
    if (!_file)
        return STATE_OK;
    QIODevice::OpenMode flags;
    switch (mode) {
    case MODE_READ:
        flags = QIODevice::ReadOnly;
        break;
    case MODE_APPEND:
        flags = QIODevice::WriteOnly | QIODevice::Append;
        break;
    case MODE_CREATE:
        flags = QIODevice::WriteOnly | QIODevice::Truncate;
        break;
    default:
        _state = STATE_OPEN_FAILED;
        return _state;
    }
    if (!_file->open(flags)) {
        _state = STATE_OPEN_FAILED;
        return _state;
    }
    _mode = mode;
    return STATE_OK;
}

int FioFile::open(void* target, ModeEnum mode, int)
{
    if (_file && _file->isOpen())
        close();
    const char* name = static_cast<const char*>(target);
    if (!name) {
        _state = STATE_OPEN_FAILED;
        return _state;
    }
    _filename = name;
    if (!_file)
        _file = std::make_unique<QFile>();
    _file->setFileName(QString::fromUtf8(name));
    return open(mode);
}

void FioFile::close()
{
    if (!_file || !_file->isOpen()) {
        _state = STATE_NOT_OPEN;
        _mode = MODE_CLOSED;
        return;
    }
    _file->close();
    _mode = MODE_CLOSED;
}

int FioFile::read(char* buffer, int count)
{
    if (!_file || !_file->isOpen()) {
        _state = STATE_NOT_OPEN;
        return 0;
    }
    if (_mode != MODE_READ || count < 0) {
        _state = STATE_SHORT_READ;
        return 0;
    }
    const qint64 n = _file->read(buffer, count);
    if (n < count)
        _state = STATE_SHORT_READ;
    return n < 0 ? 0 : int(n);
}

int FioFile::write(const char* buffer, int count, bool)
{
    if (!_file || !_file->isOpen()) {
        _state = STATE_NOT_OPEN;
        return 0;
    }
    if ((_mode != MODE_APPEND && _mode != MODE_CREATE) || count < 0) {
        _state = STATE_SHORT_WRITE;
        return 0;
    }
    const qint64 n = _file->write(buffer, count);
    if (n != count || !_file->flush())
        _state = STATE_SHORT_WRITE;
    return n < 0 ? 0 : int(n);
}

int FioFile::tell() const
{
    if (!_file || !_file->isOpen()) {
        _state = STATE_NOT_OPEN;
        return 0;
    }
    return int(_file->pos());
}

int FioFile::seek(int offset, SeekEnum origin)
{
    if (!_file || !_file->isOpen()) {
        _state = STATE_NOT_OPEN;
        return 0;
    }
    qint64 target = offset;
    if (origin == FROM_END)
        target += _file->size();
    else if (origin == FROM_CURRENT)
        target += _file->pos();
    if (target < 0 || !_file->seek(target))
        _state = STATE_NOT_OPEN;
    return int(_file->pos());
}

bool FioFile::isEOF() const
{
    if (!_file || !_file->isOpen()) {
        _state = STATE_NOT_OPEN;
        return true;
    }
    return _file->atEnd();
}

int FioFile::length() const
{
    return _file ? int(_file->size()) : 0;
}

const char* FioFile::getFilename() const
{
    return _file ? _filename.constData() : "<UNSET>";
}

bool FioFile::remove()
{
    if (!_file) {
        _state = STATE_REMOVE_FAILED;
        return false;
    }
    _mode = MODE_CLOSED;
    if (!_file->remove()) {
        _state = STATE_REMOVE_FAILED;
        return false;
    }
    return true;
}

} // namespace HB2
