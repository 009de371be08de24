// Reader and writer of bit library files: the XML documents "hbbits.xml" (the
// stock bits the program ships) and "userbits.xml" (the user's own bits).
#pragma once

#include <QMap>
#include <QString>
#include <QStringView>

#include <memory>

class Bit;
class QFile;
class QSaveFile;
class QXmlStreamReader;
class QXmlStreamWriter;

class BitReader {
public:
    BitReader();
    ~BitReader();
    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;

    // Reading: open, readNext until null, close.
    bool open(const QString& path);
    Bit* readNext();

    // Writing: create, writeNext per bit, close. The file is replaced only
    // when close() finds everything written; until then the old one stays.
    bool create(const QString& path);
    bool writeNext(Bit* bit, int id);

    // Ends reading or writing; answers false when a write did not complete
    // (the old file is then left as it was).
    bool close();

    // Whether reading stopped before the end of the document (bad XML, a
    // table overflow, a bit without an id, a stray element), and why.
    bool stoppedEarly() const;
    QString errorString() const;

    Bit* readId(int) const { return _lastBit; }
    Bit* _findBitById(int) const { return nullptr; }
    void _error() const;

    // The vocabulary, shared by both directions.
    static const QMap<int, QString> g_xmlMap;
    static const QMap<int, QString> g_xmlAttrs;
    static const QMap<int, QString> _xmlToolMap;
    static const QMap<int, QString> _xmlFormMap;
    static const QMap<int, QString> _xmlOpMap;
    static const QMap<int, QString> _xmlQualityMap;
    static const QMap<int, QString> _xmlSurfaceMap;
    static const QMap<int, QString> _xmlSurfaceOffsetMap;
    static const QMap<int, QString> _xmlSearchMap;
    static const QMap<int, QString> _xmlVelocityMap;

    // Word to number: the first entry in number order whose word is equal
    // (case-sensitive), else fallback.
    static int numberOf(const QMap<int, QString>& table, QStringView word, int fallback);

private:
    void _readBitData();
    void _readProfile();
    void _readOperation(QStringView type);
    void _readVelTable(QStringView type, QStringView quality);
    void _applyText(int element, const QString& text);

    void _writeBitData();
    void _writeProfile();
    void _writeOperation(const QString& type);
    void _writeCarveVelTable(const QString& quality);
    void _writeVectorVelTable();
    void _writeText(int element, const QString& text);

    QString _fileName;
    std::unique_ptr<QXmlStreamReader> _reader;
    std::unique_ptr<QFile> _readFile;
    std::unique_ptr<QXmlStreamWriter> _writer;
    std::unique_ptr<QSaveFile> _writeFile;
    Bit* _lastBit = nullptr;
    Bit* _bit = nullptr;
    bool _bitOwned = false;
    QString _errorText;
};
