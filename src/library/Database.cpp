// The SQLite layer of library files and the collection text encoding.
#include "library/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringView>

#include <array>
#include <cstring>

namespace {

// The collection text encoding: 64 printable ASCII characters, none a space
// or a quote, each standing for the 6-bit value of its position. Files are
// readable only with this exact order.
constexpr char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._";
// 64 characters and the closing NUL. A character lost or added while editing the alphabet stops
// the build here.
static_assert(sizeof(Alphabet) == 65);

// Every byte value's 6-bit value; 255 for bytes outside the alphabet.
constexpr std::array<unsigned char, 256> reverseTable()
{
    std::array<unsigned char, 256> table{};
    for (auto& v : table)
        v = 255;
    // "A" stands at position 10, so entry 65, its character code, becomes 10. Entries that no
    // character claims keep the 255 set above.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Alphabet[i])] = static_cast<unsigned char>(i);
    return table;
}
constexpr std::array<unsigned char, 256> Reverse = reverseTable();

// The two characters of every 12-bit value, so that the encoder writes a
// group of three bytes with two lookups.
struct CharPair {
    // binaryEncode() copies a whole pair straight into the text, so the struct must stay exactly
    // two UTF-16 units, in writing order.
    char16_t first;
    char16_t second;
};
constexpr std::array<CharPair, 4096> pairTable()
{
    std::array<CharPair, 4096> table{};
    // The upper six bits choose the first character, the lower six the second: 650 is 10 * 64 + 10
    // and gives "AA".
    for (int v = 0; v < 4096; ++v)
        table[v] = {char16_t(Alphabet[v >> 6]), char16_t(Alphabet[v & 63])};
    return table;
}
constexpr std::array<CharPair, 4096> Pairs = pairTable();

QString columnName(const QString& definition)
{
    // The name is the first word of a definition: "ID INTEGER PRIMARY KEY" gives "ID".
    return definition.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

} // namespace

Database::Database(QList<Table> schema) : m_schema(std::move(schema)) {}

Database::~Database()
{
    closeDB();
}

QString Database::connectionName(const QString& localPath, bool readOnly)
{
    // canonicalFilePath() resolves links and gives an empty string for a file that does not exist,
    // hence the steps below. If the folder is missing too, the plain absolute path has to do.
    const QFileInfo info(localPath);
    QString path = info.canonicalFilePath();
    if (path.isEmpty()) {
        // Not there yet: the canonical folder and the file name.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        path = folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
    }
    // A read-only open must not reopen, and so downgrade, the connection of
    // a writer on the same file.
    return readOnly ? path + QStringLiteral("?mode=ro") : path;
}

bool Database::openDB(const QUrl& url, bool create, bool readOnly)
{
    // Any earlier file is closed first, so a refused or failed open leaves this object closed and
    // not on its former file.
    closeDB();
    if (url.scheme() != QLatin1String("file") || (create && readOnly))
        return false;
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return false;
    // SQLite would create a missing file and take an empty one for a new database; without
    // `create` both are refused before it sees them.
    if (!create) {
        const QFileInfo info(path);
        if (!info.isFile() || info.size() <= 0)
            return false;
    }
    const QString name = connectionName(path, readOnly);
    // Adding a connection under a name in use would replace the existing one, so a registered one
    // is fetched instead, unopened. Objects with the same path and mode therefore share a
    // connection, and closing it in one closes it for the other.
    m_db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_db.setDatabaseName(path);
    m_db.setUserName(url.userInfo());
    m_db.setPassword(url.password());
    m_db.setHostName(url.host());
    // Connect options take effect when the connection opens, so they must be set before open().
    m_db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    m_readOnly = readOnly;
    if (!m_db.open()) {
        qDebug("Open Database Error: %s", m_db.lastError().text().toLatin1().constData());
        return false;
    }
    // Files come from outside: their views and triggers may not call
    // functions with side effects.
    QSqlQuery pragma(m_db);
    // The setting belongs to the connection and is not stored in the file, so it is made anew
    // after each open, and before createDatabase() runs.
    pragma.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    // This also runs for a file that already has its tables; createTable() returns false for those
    // and leaves them alone.
    if (create)
        createDatabase();
    return true;
}

void Database::closeDB()
{
    // A connection never set up is invalid and is passed over, so the destructor can call this at
    // any time. The name stays registered with Qt, where openDB() finds it again.
    if (m_db.isValid() && m_db.isOpen())
        m_db.close();
}

bool Database::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

// SQL cannot bind table or column names as parameters, so they are put into the statement text
// itself. The statement methods below call this first; the comparison is exact, including case.
bool Database::checkTable(const QString& table) const
{
    for (const Table& t : m_schema) {
        if (t.name == table)
            return true;
    }
    qDebug("Database: refused table name \"%s\"", qUtf8Printable(table));
    return false;
}

bool Database::checkColumn(const QString& table, const QString& column) const
{
    for (const Table& t : m_schema) {
        if (t.name != table)
            continue;
        for (const QString& definition : t.columns) {
            if (columnName(definition) == column)
                return true;
        }
    }
    qDebug("Database: refused column name \"%s\" of table \"%s\"", qUtf8Printable(column),
           qUtf8Printable(table));
    return false;
}

bool Database::checkOrder(const QString& table, const QString& order) const
{
    // "NAME desc" passes if NAME is a column of the table, and repeated spaces do no harm. "NAME
    // DESC, ID" has three words and is refused, so only one sort column is possible.
    const QStringList words = order.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() == 2 && words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0 &&
        words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) != 0) {
        qDebug("Database: refused sort order \"%s\"", qUtf8Printable(order));
        return false;
    }
    if (words.isEmpty() || words.size() > 2) {
        qDebug("Database: refused sort order \"%s\"", qUtf8Printable(order));
        return false;
    }
    return checkColumn(table, words[0]);
}

QVariant Database::bindable(const QVariant& value)
{
    if (!value.isValid())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString:
        // A null string becomes SQL NULL, while an empty string that is not null stays empty text.
        return value.toString().isNull() ? QVariant() : value;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return QVariant();
        // Converted to local time first, so that the text carries no "Z" or offset whatever time
        // zone the value came in.
        return date.toLocalTime().toString(Qt::ISODateWithMs);
    }
    default:
        return value;
    }
}

bool Database::createTable(const QString& table, const QStringList& columns)
{
    if (!checkTable(table) || columns.isEmpty())
        return false;
    // Only the schema's own definitions, whole.
    for (const Table& t : m_schema) {
        if (t.name != table)
            continue;
        for (const QString& definition : columns) {
            // The whole text must match: where the schema says "ID INTEGER PRIMARY KEY", a mere
            // "ID INTEGER" is refused.
            if (!t.columns.contains(definition)) {
                qDebug("Database: refused column definition \"%s\"", qUtf8Printable(definition));
                return false;
            }
        }
    }
    // A table already in the file counts as a failure here and is not touched.
    if (!isOpen() || m_db.tables(QSql::Tables).contains(table))
        return false;
    QSqlQuery query(m_db);
    return query.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
}

bool Database::insert(const QString& table, const QMap<QString, QVariant>& values)
{
    if (!checkTable(table) || values.isEmpty())
        return false;
    QStringList names;
    QStringList marks;
    // A QMap runs in key order, so the names, the marks and the values bound further down line up.
    // Keys NAME and ID give "(ID, NAME) VALUES (?, ?)" with the value of ID bound first.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!checkColumn(table, it.key()))
            return false;
        names << it.key();
        marks << QStringLiteral("?");
    }
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
        qDebug("%s", query.lastError().text().toLatin1().constData());
        return false;
    }
    for (const QVariant& v : values)
        query.addBindValue(bindable(v));
    if (!query.exec()) {
        qDebug("%s", query.lastError().text().toLatin1().constData());
        return false;
    }
    return true;
}

// True means that the statement ran, not that a row went. A null value deletes nothing, since "=
// NULL" holds for no row in SQL.
bool Database::deleteRecord(const QString& table, const QString& field, const QVariant& value)
{
    if (!checkTable(table) || !checkColumn(table, field))
        return false;
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, field)))
        return false;
    query.addBindValue(bindable(value));
    return query.exec();
}

// 0 stands for an empty table as well as for a refused name or a failed query.
int Database::count(const QString& table)
{
    if (!checkTable(table))
        return 0;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !query.next())
        return 0;
    return query.value(0).toInt();
}

QVariant Database::getField(const QString& keyField, const QString& keyValue, const QString& table,
                            const QString& field)
{
    if (!checkTable(table) || !checkColumn(table, keyField) || !checkColumn(table, field))
        return QVariant();
    QSqlQuery query(m_db);
    // The rows are walked once from first to last, so Qt need not keep those already passed.
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(field, table, keyField)))
        return QVariant();
    // A null key is bound as NULL, which equals nothing, so the result is then invalid.
    query.addBindValue(keyValue.isNull() ? QVariant() : QVariant(keyValue));
    if (!query.exec())
        return QVariant();
    QVariant last;
    while (query.next())
        last = query.value(0);
    return last;
}

bool Database::keyExists(const QString& field, const QString& value, const QString& table)
{
    if (!checkTable(table) || !checkColumn(table, field))
        return false;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ? LIMIT 1").arg(field, table)))
        return false;
    query.addBindValue(value.isNull() ? QVariant() : QVariant(value));
    // One row is enough to answer, hence the LIMIT. A failed query reads as a missing key.
    return query.exec() && query.next();
}

// Layout: nothing for no bytes; otherwise a marker character, the alphabet's
// character for (byte count mod 3), then four characters for each group of
// three bytes, the last group filled up with zero bytes. No padding.
QString Database::binaryEncode(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0)
        return QString();
    // Rounded up: 4 bytes make 2 groups and a text of 1 + 2 * 4 = 9 characters. The text starts
    // uninitialized, so the marker, the whole groups and the rest must together fill all of it.
    const qsizetype groups = (n + 2) / 3;
    QString text(1 + 4 * groups, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    *out++ = char16_t(Alphabet[n % 3]);
    const qsizetype whole = n / 3;
    for (qsizetype g = 0; g < whole; ++g, in += 3, out += 4) {
        // The bytes 0x41 0x42 0x43 make 0x414243. Its upper half 0x414 is 16 and 20, "GK", its
        // lower half 0x243 is 9 and 3, "93"; with the marker for no remainder the text is "0GK93".
        const unsigned v = (unsigned(in[0]) << 16) | (unsigned(in[1]) << 8) | in[2];
        std::memcpy(out, &Pairs[v >> 12], sizeof(CharPair));
        std::memcpy(out + 2, &Pairs[v & 0xFFF], sizeof(CharPair));
    }
    // The last group, filled up with zero bytes.
    const qsizetype rest = n - whole * 3;
    if (rest > 0) {
        // The second byte is read only if there is one, as the input ends here. A lone 0x41 gives
        // 0x410000 and the text "1GG00".
        const unsigned v = (unsigned(in[0]) << 16) | (rest > 1 ? unsigned(in[1]) << 8 : 0u);
        std::memcpy(out, &Pairs[v >> 12], sizeof(CharPair));
        std::memcpy(out + 2, &Pairs[v & 0xFFF], sizeof(CharPair));
    }
    return text;
}

// The text ends at its first NUL. It is accepted when its length is 1 mod 4
// and it starts with one of the three markers; characters outside the
// alphabet count as 255 and mix into the bytes like any other value.
QByteArray Database::binaryDecode(const QString& text)
{
    QStringView view(text);
    const qsizetype nul = view.indexOf(QChar(0));
    if (nul >= 0)
        view = view.first(nul);
    const qsizetype length = view.size();
    // Empty text has length 0 and is turned away here too, so there is a first character to read
    // below.
    if (length % 4 != 1)
        return QByteArray();
    // The marker holds the byte count mod 3, from which follow the filler bytes of the last group:
    // 1 means one real byte and two of filler, 2 means one of filler.
    const char16_t marker = view[0].unicode();
    int padding;
    if (marker == char16_t(Alphabet[0]))
        padding = 0;
    else if (marker == char16_t(Alphabet[1]))
        padding = 2;
    else if (marker == char16_t(Alphabet[2]))
        padding = 1;
    else
        return QByteArray();
    const qsizetype groups = (length - 1) / 4;
    // "1GG00" has one group and two filler bytes, which leaves 1 byte. A marker alone gives zero
    // or less and so no bytes.
    const qsizetype n = 3 * groups - padding;
    if (n <= 0)
        return QByteArray();
    QByteArray bytes(n, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const char16_t* in = view.utf16() + 1;
    // Characters beyond Latin-1 read as '?' would: outside the alphabet.
    auto value = [](char16_t c) -> unsigned { return c < 256 ? Reverse[c] : 255u; };
    const qsizetype whole = n / 3;
    for (qsizetype g = 0; g < whole; ++g, in += 4, out += 3) {
        // Four 6-bit values go back into three bytes, and the casts drop the bits above the
        // eighth. "GK93" is 16, 20, 9, 3: the second byte is (20 << 4) | (9 >> 2) = 0x142, cut to
        // 0x42.
        const unsigned a = value(in[0]), b = value(in[1]), c = value(in[2]), d = value(in[3]);
        out[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
        out[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
        out[2] = static_cast<unsigned char>((c << 6) | d);
    }
    const qsizetype rest = n - whole * 3;
    // Even a partly used group has four characters in the text, so these reads stay inside it.
    // Only the real bytes are written; the filler is left out.
    if (rest > 0) {
        const unsigned a = value(in[0]), b = value(in[1]), c = value(in[2]);
        out[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
        if (rest > 1)
            out[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
    }
    return bytes;
}
