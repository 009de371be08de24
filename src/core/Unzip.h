// Reads zip archives that come from outside (the basic pattern library, the
// download manager's packages, sample projects and imported bundles) and
// unpacks them all or nothing: an archive with one bad entry writes nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class Unzip {
public:
    // Remembers the archive's path; opens nothing.
    explicit Unzip(const QString& path);
    ~Unzip();
    Unzip(const Unzip&) = delete;
    Unzip& operator=(const Unzip&) = delete;

    // Opens the archive. False only when the file does not exist; a file that
    // is no zip archive opens "successfully" and the later calls fail.
    bool init();

    // The entries' names in archive order, without those whose unpacked size
    // is 0 (folders and empty files). Empty when the archive is not open.
    QStringList contents();

    // Unpacks every entry under `target` (created when missing), keeping the
    // entries' relative paths. Every name is checked before anything is
    // written; the entries are unpacked into a fresh hidden staging folder
    // inside `target` and moved into place only once all of them unpacked in
    // full and passed their CRC. On failure the staging folder is removed and
    // `target` is as it was. An archive past the caps is refused: by its
    // directory (entry count, stated sizes) before anything is written, and
    // by the bytes actually inflated while it unpacks.
    bool extractAll(const QString& target);

    // What one archive may unpack to: 10,000 entries and 4 GiB. Tests lower
    // them to reach the refusals with small archives.
    static constexpr int MaxEntries = 10000;
    static constexpr qint64 MaxUnpackedBytes = qint64(4) << 30;
    void setCaps(int entries, qint64 bytes)
    {
        m_maxEntries = entries;
        m_maxBytes = bytes;
    }

    // Unpacks the current entry under `folder`, which must be fresh: files are
    // created new, never opened where a file or link already is. Fails on a
    // refused name, a short entry or a bad CRC (a partial file then stays).
    bool _extractCurrentFile(const QString& folder);

    // Kept for callers that name entries; it unpacks nothing.
    bool extract(const QString& target, const QStringList& names);

    // Longest entry name accepted, in bytes.
    static constexpr int MaxNameBytes = 512;

    // The entry name (as stored, UTF-8) as a clean relative path under the
    // target, or an empty string when it is refused: empty, longer than
    // MaxNameBytes, holding a NUL or control character, absolute (also
    // "C:..."), or resolving outside the target through "..". Backslashes
    // count as separators. A folder entry keeps its trailing '/'.
    static QString safeRelativePath(const QByteArray& storedName);

private:
    bool _currentName(QByteArray* name, unsigned long long* size);
    // The current entry's checked relative path (false, logged, when refused).
    bool _currentRelative(QString* relative, unsigned long long* size);

    QString m_path;
    void* m_handle = nullptr; // minizip's unzFile
    int m_maxEntries = MaxEntries;
    qint64 m_maxBytes = MaxUnpackedBytes;
    // Bytes inflated so far by the running extractAll, against m_maxBytes.
    qint64 m_inflated = 0;
};
