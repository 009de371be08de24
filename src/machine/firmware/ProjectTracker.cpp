/*
 * Appends restart offsets to a file named after the program and reads the largest recent one back.
 * Nothing reaches the disk until init has succeeded; before that, setOffset keeps the offset only
 * in memory. getOffset and clear work from the program name alone, so they need no tracker object.
 */
#include "machine/firmware/ProjectTracker.h"

#include <algorithm>
#include <cstring>

ProjectTracker::ProjectTracker() { _pInstance = this; }

ProjectTracker::~ProjectTracker()
{
    _file.close();
    if (_pInstance == this)
        _pInstance = nullptr;
}

std::string ProjectTracker::_getTrackerName(const char* programFile)
{
    std::string name(programFile ? programFile : "");
    name = name.substr(0, 64);
    if (!name.empty())
        name.back() = 'r';
    return name;
}

bool ProjectTracker::init(const char* programFile)
{
    const std::string name = _getTrackerName(programFile);
    _file.close();
    if (name.empty())
        return false;
    _file.setFileName(QFile::decodeName(name.c_str()));
    return _file.open(QIODevice::Append);
}

void ProjectTracker::setOffset(unsigned offset)
{
    _lastOffset = offset;
    if (!_file.isOpen())
        return;
    const QByteArray digits = QByteArray::number(offset);
    _file.write(digits.constData(), digits.size() + 1); // with its zero byte
    // Flushed on each offset, so that the latest one has left Qt's buffer if the run is cut short.
    _file.flush();
}

unsigned ProjectTracker::getOffset(const char* programFile)
{
    const std::string name = _getTrackerName(programFile);
    if (name.empty())
        return 0;
    QFile file(QFile::decodeName(name.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    file.seek(std::max<qint64>(0, size - 20));
    const QByteArray tail = file.read(20);
    // The read may begin inside a number, but a cut one, such as 567 from 1234567, is never larger
    // than the whole. The empty piece after the last zero byte fails to convert and is skipped.
    unsigned best = 0;
    for (const QByteArray& part : tail.split('\0')) {
        bool ok = false;
        const unsigned value = part.toUInt(&ok);
        if (ok)
            best = std::max(best, value);
    }
    return best;
}

void ProjectTracker::clear(const char* programFile)
{
    const std::string name = _getTrackerName(programFile);
    if (!name.empty())
        QFile::remove(QFile::decodeName(name.c_str()));
}

void ProjectTracker::stop(bool remove)
{
    _file.close();
    if (remove && !_file.fileName().isEmpty())
        _file.remove();
}
