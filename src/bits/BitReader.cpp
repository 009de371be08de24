// Reader and writer of bit library files.
#include "bits/BitReader.h"

#include "bits/Bit.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <cmath>

namespace {

// Reads and writes bit libraries as BitList documents, with one set of word tables for both
// directions. Reading runs from open() to readNext(), where _readBitData() and its helpers fill
// the bit held in _bit before it goes to the caller. Writing runs from create() to writeNext(),
// which lends the caller's bit to the write helpers through the same _bit, and is completed by
// close(). Element numbers are positions in g_xmlMap, so the enum and that word list must keep the
// same order, and the numbers from E_Name up to E_Power are the elements holding plain text.
enum Element {
    E_Bit = 0,
    E_Name = 1,
    E_Icon,
    E_ToolType,
    E_FormType,
    E_Material,
    E_Machine,
    E_ToolNumber,
    E_Flags,
    E_Notes,
    E_AlsoKnownAs,
    E_Angle,
    E_Diameter,
    E_MaxDepth,
    E_MinorDiameter,
    E_Radius,
    E_Height,
    E_PlungeVel,
    E_CleanVel,
    E_CleanDepth,
    E_MaxPass,
    E_Fillet,
    E_DefaultDepth,
    E_RPM,
    E_Power = 24,
    E_Profile = 25,
    E_Line,
    E_Arc,
    E_Operation,
    E_VelTable,
    E_Velocity,
    E_Stepover = 31,
    E_Unknown = 32,
};

// Positions in g_xmlAttrs; a new attribute needs its word at the same place in that list.
enum Attr { A_ID = 0, A_type, A_quality, A_depth, A_p1, A_p2, A_p3 };

// Numbers the words by their place in the list, starting at 0, so inserting a word in the middle
// shifts the number of every word after it.
QMap<int, QString> words(std::initializer_list<const char*> list)
{
    QMap<int, QString> map;
    int i = 0;
    for (const char* w : list)
        map.insert(i++, QString::fromLatin1(w));
    return map;
}

// Takes whole decimal numbers; anything else, such as "12.5", an empty text or a number too large
// for an int, reads as 0 without an error.
int toInt(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

float toFloat(QStringView text)
{
    bool ok = false;
    // The text is parsed as a double and the limit of 3.0e38 lies just under the largest float, so
    // the narrowing at the end cannot overflow.
    const double v = text.toDouble(&ok);
    // Infinities and NaNs are no lengths or velocities; they read as 0 like
    // any other text that is not a number.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        return 0;
    return float(v);
}

// Lengths and velocities go out with three decimals, 0.25 as "0.250", so finer digits are rounded
// away when a library is saved. The decimal sign is a point in every locale, as toFloat() expects.
QString fixed3(float v)
{
    return QString::number(double(v), 'f', 3);
}

// Profile points keep six significant digits instead of three decimals, and the result has the
// "x,y" form that parsePoint() splits, for example "0.125,-0.5".
QString pointText(QVector2D p)
{
    return QString::number(double(p.x()), 'g', 6) + QLatin1Char(',') + QString::number(double(p.y()), 'g', 6);
}

// A point attribute: the first two comma-separated parts as numbers; missing
// parts read as 0.
QVector2D parsePoint(QStringView text)
{
    // The parts are views into the caller's text, which has to stay alive until both numbers are
    // converted. " 0.5 , 1, 9" gives (0.5, 1): blanks are trimmed and the third part is ignored.
    const auto parts = text.split(QLatin1Char(','));
    const float x = parts.size() > 0 ? toFloat(parts[0].trimmed()) : 0.0f;
    const float y = parts.size() > 1 ? toFloat(parts[1].trimmed()) : 0.0f;
    return QVector2D(x, y);
}

} // namespace

// Each word's place must equal its Element number: "Velocity" is the 31st word and so has number
// 30, which is E_Velocity.
const QMap<int, QString> BitReader::g_xmlMap =
    words({"Bit",           "Name",         "Icon",     "ToolType",    "FormType", "Material",   "Machine",
           "ToolNumber",    "Flags",        "Notes",    "AlsoKnownAs", "Angle",    "Diameter",   "MaxDepth",
           "MinorDiameter", "Radius",       "Height",   "PlungeVel",   "CleanVel", "CleanDepth", "MaxPass",
           "Fillet",        "DefaultDepth", "RPM",      "Power",       "Profile",  "Line",       "Arc",
           "Operation",     "VelTable",     "Velocity", "Stepover"});
const QMap<int, QString> BitReader::g_xmlAttrs = words({"ID", "type", "quality", "depth", "p1", "p2", "p3"});
// A word's place here is the number kept in the bit's toolType, and Bit::save() stores that number
// in project files. Reordering the words would give bits in existing projects another tool type;
// the same holds for the form words below.
const QMap<int, QString> BitReader::_xmlToolMap =
    words({"Ballnose", "Tapered Ballnose", "Endmill", "Radiused Endmill", "Form", "V-Bit", "Engraving",
           "Drag Knife", "Drill", "Keyhole", "Laser"});
const QMap<int, QString> BitReader::_xmlFormMap =
    words({"None", "Classical Ogee", "Classical Double", "Roman Ogee", "Roman Groove", "Ogee Groove",
           "Cove Bowl", "Classical Cove", "Crown", "Ogee Filet", "Ogee", "Roundover", "Bead",
           "Double Roundover", "Ballnose", "Straight"});
// _readVelTable() takes 1 as the vector operation and _writeOperation() takes 0 as the carve one,
// so these two words cannot trade places.
const QMap<int, QString> BitReader::_xmlOpMap = words({"Carve", "Vector"});
// The first QUALITY_CARVE_COUNT words name the entries of a bit's carve array; the words after
// them have no carve table.
const QMap<int, QString> BitReader::_xmlQualityMap = words({"Draft", "Good", "Best", "Optimal", "Default"});
// In this and the next three tables number 1 is the setting that Bit::save() turns into a flag
// bit, and number 0 is the flag left clear.
const QMap<int, QString> BitReader::_xmlSurfaceMap = words({"Touch Plate Surface", "Touch Board Surface"});
const QMap<int, QString> BitReader::_xmlSurfaceOffsetMap =
    words({"No Surface Offset", "Laser Surface Offset"});
const QMap<int, QString> BitReader::_xmlSearchMap = words({"Normal Search Range", "Expanded Search Range"});
const QMap<int, QString> BitReader::_xmlVelocityMap = words({"Absolute Velocity", "Relative Velocity"});

// Callers choose the fallback by what 0 means to them: "Drill" in the tool table gives 8, while an
// unlisted tool word takes the caller's 0, and callers that must notice a miss pass -1.
int BitReader::numberOf(const QMap<int, QString>& table, QStringView word, int fallback)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value() == word)
            return it.key();
    return fallback;
}

// Constructor and destructor are defined here because the header only forward-declares the stream
// and file classes, and unique_ptr needs their full types to delete them.
BitReader::BitReader() = default;

BitReader::~BitReader()
{
    // Destroying the object during writing finishes and commits the file just as an explicit
    // close() does, but the result is lost. Call close() yourself when the outcome matters.
    close();
}

bool BitReader::open(const QString& path)
{
    // Whatever was in progress ends first, including a pending write, which is committed here. Its
    // error text is cleared on the next line, so it has to be fetched before open().
    close();
    _errorText.clear();
    _readFile = std::make_unique<QFile>(path);
    if (!_readFile->open(QIODevice::ReadOnly)) {
        // The message is built before close(), which destroys the file object that knows the
        // reason; close() leaves _errorText alone.
        _errorText = QStringLiteral("cannot open %1: %2").arg(path, _readFile->errorString());
        close();
        return false;
    }
    // The reader keeps a plain pointer to the file, so _readFile must live at least as long as
    // _reader.
    _reader = std::make_unique<QXmlStreamReader>(_readFile.get());
    // A start element with another name is not skipped but entered, so a BitList that is the first
    // child of some outer element is found too. On success the reader stands on the BitList start
    // tag, from where readNext() steps into its children.
    while (_reader->readNextStartElement())
        if (_reader->name() == QLatin1String("BitList"))
            return true;
    _errorText = QStringLiteral("%1 is no bit library").arg(path);
    close();
    return false;
}

// Meaningful once readNext() has answered null and before close(), which drops the reader. In the
// middle of reading it answers true, because the current token is not yet the closing BitList tag.
bool BitReader::stoppedEarly() const
{
    if (!_reader)
        return false;
    if (_reader->hasError())
        return true;
    // readNext() runs out normally on the end tag of BitList; a reader resting on anything else
    // was stopped by something on the way.
    return !(_reader->isEndElement() && _reader->name() == QLatin1String("BitList"));
}

QString BitReader::errorString() const
{
    // Failures of open(), create() and close() come first because they are stored as text and
    // outlive the reader; the cases below need it still open.
    if (!_errorText.isEmpty())
        return _errorText;
    if (_reader && _reader->hasError())
        return QStringLiteral("%1 at line %2").arg(_reader->errorString()).arg(_reader->lineNumber());
    // stoppedEarly() answers true only while there is a reader, so _reader can be used for the
    // line number.
    if (stoppedEarly())
        return QStringLiteral("unexpected element at line %1").arg(_reader->lineNumber());
    return QString();
}

// The returned bit belongs to the caller. Null means the end of the list or a stop, and
// stoppedEarly() tells which.
Bit* BitReader::readNext()
{
    // Only a bit made by this class is deleted; one lent by writeNext() is marked as not owned.
    if (_bit && _bitOwned)
        delete _bit;
    _bit = nullptr;
    _bitOwned = false;
    if (!_reader)
        return nullptr;
    // Elements other than Bit are entered, not skipped. With a Bit inside a Group element the bit
    // is still found, but the end tag of Group then makes readNextStartElement() answer false, so
    // reading ends there and stoppedEarly() reports it.
    for (;;) {
        if (!_reader->readNextStartElement())
            return nullptr;
        if (_reader->name() == g_xmlMap[E_Bit])
            break;
    }
    // Attributes are available only while the reader stands on the start tag, so they are copied
    // before _readBitData() moves on.
    const QXmlStreamAttributes attrs = _reader->attributes();
    if (!attrs.hasAttribute(g_xmlAttrs[A_ID]))
        return nullptr; // the load stops here: nothing from this element on
    _bit = new Bit();
    _bitOwned = true;
    _bit->description.id = toInt(attrs.value(g_xmlAttrs[A_ID]).toString());
    _readBitData();
    // CustomError comes from the raiseError() calls in _readVelTable(). Other parser errors do not
    // discard the bit: it is returned with the fields read so far, and the next call answers null.
    if (_reader->hasError() && _reader->error() == QXmlStreamReader::CustomError) {
        // A table overflow: the bit's tables would be wrong; refuse it.
        qWarning("BitReader: %s in %s", qPrintable(_reader->errorString()),
                 qPrintable(_readFile->fileName()));
        delete _bit;
        _bit = nullptr;
        _bitOwned = false;
        return nullptr;
    }
    Bit* bit = _bit;
    // This is a second plain pointer to the caller's bit, returned by readId(); it is valid only
    // as long as the caller keeps that bit.
    _lastBit = bit;
    _bit = nullptr;
    _bitOwned = false;
    return bit;
}

void BitReader::_readBitData()
{
    // Starts on the Bit start tag and runs to its end tag. Each child has to be consumed up to its
    // own end tag, because readNextStartElement() answers false at the first end tag it meets and
    // would take a child's for the end of the bit. A stray Line therefore ends the bit there, with
    // the elements after it unread.
    while (_reader->readNextStartElement()) {
        const int element = numberOf(g_xmlMap, _reader->name(), E_Unknown);
        if (element == E_Unknown) {
            qDebug() << "BitManager: unknown tag" << _reader->name();
            _reader->skipCurrentElement();
        } else if (element < E_Profile) {
            // readElementText() also moves past the text to the end tag, so it must run even for a
            // nested Bit element, whose text is dropped.
            const QString text = _reader->readElementText();
            if (element != E_Bit)
                _applyText(element, text);
        } else if (element == E_Profile) {
            _readProfile();
        } else if (element == E_Operation) {
            // Copied into a string because the attribute list is a temporary, while
            // _readOperation() still needs the type after the reader has moved on.
            const QString type = _reader->attributes().value(g_xmlAttrs[A_type]).toString();
            _readOperation(type);
        }
        // Line, Arc, VelTable, Velocity and Stepover out of place are neither
        // read nor skipped.
    }
}

void BitReader::_applyText(int element, const QString& text)
{
    Bit::Description& d = _bit->description;
    switch (element) {
    case E_Name: d.name = text; break;
    case E_Icon: d.icon = quint16(toInt(text)); break;
    // A word missing from the table becomes number 0, here and for the form type, so an unlisted
    // tool reads as "Ballnose" and an unlisted form as "None".
    case E_ToolType: d.toolType = numberOf(_xmlToolMap, text, 0); break;
    case E_FormType: d.formType = numberOf(_xmlFormMap, text, 0); break;
    case E_Material: d.material = text; break;
    case E_Machine: d.machine = text; break;
    case E_ToolNumber: d.toolNumber = quint16(toInt(text)); break;
    // One element name carries four settings, and the word alone decides which one is meant.
    // "Laser Surface Offset" misses in the surface table and is number 1 in the offset table, so
    // surfaceOffset becomes 1. The miss value is -1 because 0 is a valid setting, and an unlisted
    // word changes nothing.
    case E_Flags: {
        int v = numberOf(_xmlSurfaceMap, text, -1);
        if (v >= 0) {
            d.surface = v;
            break;
        }
        v = numberOf(_xmlSurfaceOffsetMap, text, -1);
        if (v >= 0) {
            d.surfaceOffset = v;
            break;
        }
        v = numberOf(_xmlSearchMap, text, -1);
        if (v >= 0) {
            d.searchRange = v;
            break;
        }
        v = numberOf(_xmlVelocityMap, text, -1);
        if (v >= 0)
            d.velocityMode = v;
        break;
    }
    case E_Notes: d.notes = text; break;
    case E_AlsoKnownAs: {
        // The element may be repeated and each name is added to the list. Names are trimmed
        // because Bit::_loadVersion1() looks up a trimmed name by exact comparison.
        const QString name = text.trimmed();
        if (!name.isEmpty())
            d.alsoKnownAs.append(name);
        break;
    }
    case E_Angle: d.angle = qint16(toInt(text)); break;
    case E_Diameter: d.diameter = toFloat(text); break;
    case E_MaxDepth: d.maxDepth = toFloat(text); break;
    case E_MinorDiameter: d.minorDiameter = toFloat(text); break;
    case E_Radius: d.radius = toFloat(text); break;
    case E_Height: d.height = toFloat(text); break;
    case E_PlungeVel: d.plungeVel = toFloat(text); break;
    case E_CleanVel: d.cleanVel = toFloat(text); break;
    case E_CleanDepth: d.cleanDepth = toFloat(text); break;
    case E_MaxPass: d.maxPass = toFloat(text); break;
    case E_Fillet: d.fillet = toFloat(text); break;
    case E_DefaultDepth: d.defaultDepth = toFloat(text); break;
    case E_RPM: d.rpm = toInt(text); break;
    // Kept within 0 to 100, so 150 becomes 100; Bit::_loadVersion567() applies the same range to
    // project files.
    case E_Power: d.power = qBound(0, toInt(text), 100); break;
    default: break;
    }
}

void BitReader::_readProfile()
{
    BitProfile& profile = _bit->description.profile;
    // A second Profile element in the same bit replaces the shapes of the first instead of adding
    // to them.
    profile.clear();
    while (_reader->readNextStartElement()) {
        // This copy keeps the attribute strings alive while parsePoint() works on views into them.
        // A missing point attribute reads as (0, 0).
        const QXmlStreamAttributes attrs = _reader->attributes();
        const int element = numberOf(g_xmlMap, _reader->name(), E_Unknown);
        if (element == E_Line)
            profile.addLine(parsePoint(attrs.value(g_xmlAttrs[A_p1])),
                            parsePoint(attrs.value(g_xmlAttrs[A_p2])));
        else if (element == E_Arc)
            profile.addArc(parsePoint(attrs.value(g_xmlAttrs[A_p1])),
                           parsePoint(attrs.value(g_xmlAttrs[A_p2])),
                           parsePoint(attrs.value(g_xmlAttrs[A_p3])));
        // Runs for shapes and unknown children alike: it moves to the child's end tag, without
        // which the loop would end after the first shape.
        _reader->skipCurrentElement();
    }
}

void BitReader::_readOperation(QStringView type)
{
    while (_reader->readNextStartElement()) {
        if (_reader->name() == g_xmlMap[E_VelTable]) {
            // Held as a string for the same reason as the operation type: the table is read after
            // the reader has left this start tag.
            const QString quality = _reader->attributes().value(g_xmlAttrs[A_quality]).toString();
            _readVelTable(type, quality);
        }
        // Another child is neither read nor skipped.
    }
}

void BitReader::_readVelTable(QStringView type, QStringView quality)
{
    const int op = numberOf(_xmlOpMap, type, -1);
    if (op < 0) {
        // An operation word that is not in _xmlOpMap has no table to fill, so its velocity table
        // is passed over whole and the bit stays valid.
        _reader->skipCurrentElement();
        return;
    }
    const int q = numberOf(_xmlQualityMap, quality, 0);
    const bool vector = op == 1;
    Bit::Description& d = _bit->description;
    // Has to come before carve[q] is touched, since the quality table lists more words than the
    // carve array has entries. After raiseError() every readNextStartElement() answers false, so
    // all the enclosing loops end and readNext() refuses the bit.
    if (!vector && q >= QUALITY_CARVE_COUNT) {
        _reader->raiseError(QStringLiteral("a carve velocity table of quality \"%1\" has no place in a bit")
                                .arg(quality.toString()));
        return;
    }
    Bit::VelTable& table = vector ? d.vectorVel : d.carve[q].vel;
    // Maps the row number to its pair of fields: the third Velocity element, row 2, fills depth2
    // and vel2. Rows missing from the file leave their fields as they were.
    float* rows[3][2] = {
        {&table.depth0, &table.vel0}, {&table.depth1, &table.vel1}, {&table.depth2, &table.vel2}};
    int row = 0;
    while (_reader->readNextStartElement()) {
        const int element = numberOf(g_xmlMap, _reader->name(), E_Unknown);
        if (element == E_Velocity) {
            // Checked before the row is stored, because a fourth one would index past the array.
            // Below, the depth is taken before the text, since reading the text leaves the start
            // tag.
            if (row >= 3) {
                _reader->raiseError(QStringLiteral("a velocity table holds three rows, not more"));
                return;
            }
            *rows[row][0] = toFloat(_reader->attributes().value(g_xmlAttrs[A_depth]));
            *rows[row][1] = toFloat(_reader->readElementText());
            ++row;
        } else if (element == E_Stepover) {
            // A carve table passed this check above; here it matters for vector tables, whose
            // quality may lie beyond the carve array.
            if (q >= QUALITY_CARVE_COUNT) {
                _reader->raiseError(QStringLiteral("a stepover of quality \"%1\" has no place in a bit")
                                        .arg(quality.toString()));
                return;
            }
            d.carve[q].stepover = toInt(_reader->readElementText());
        }
        // Another child is neither read nor skipped.
    }
}

bool BitReader::create(const QString& path)
{
    // Finishes earlier work first, so a write still pending is committed and not lost.
    close();
    _errorText.clear();
    _fileName = path;
    // QSaveFile writes to a temporary file and replaces the target at commit(), which is why
    // close() has to run for anything to appear under this path.
    _writeFile = std::make_unique<QSaveFile>(path);
    if (!_writeFile->open(QIODevice::WriteOnly)) {
        _errorText = QStringLiteral("cannot write %1: %2").arg(path, _writeFile->errorString());
        _writeFile.reset();
        _fileName.clear();
        return false;
    }
    _writer = std::make_unique<QXmlStreamWriter>(_writeFile.get());
    _writer->setAutoFormatting(true);
    _writer->setAutoFormattingIndent(-1); // one tab per level
    _writer->writeStartDocument();
    // Left open on purpose: the bits become its children, and close() writes the end tag.
    _writer->writeStartElement(QStringLiteral("BitList"));
    return true;
}

// The bit is only borrowed and stays with the caller. Its number in the file is the id passed in,
// not the one in its description. A write error sticks, so later calls also answer false.
bool BitReader::writeNext(Bit* bit, int id)
{
    if (!bit || !_writer)
        return false;
    _bit = bit;
    _bitOwned = false;
    _writer->writeStartElement(g_xmlMap[E_Bit]);
    _writer->writeAttribute(g_xmlAttrs[A_ID], QString::number(id));
    _writeBitData();
    _writer->writeEndElement();
    _bit = nullptr;
    return !_writer->hasError();
}

void BitReader::_writeText(int element, const QString& text)
{
    _writer->writeTextElement(g_xmlMap[element], text);
}

void BitReader::_writeBitData()
{
    const Bit::Description& d = _bit->description;
    _writeText(E_Name, d.name);
    _writeText(E_Icon, QString::number(d.icon));
    _writeText(E_ToolType, _xmlToolMap.value(d.toolType));
    _writeText(E_FormType, _xmlFormMap.value(d.formType));
    _writeText(E_Material, d.material);
    _writeText(E_Machine, d.machine);
    _writeText(E_ToolNumber, QString::number(d.toolNumber));
    // Four elements of the same name, one for each setting; _applyText() tells them apart by their
    // words, which is why no word may appear in two of these tables.
    _writeText(E_Flags, _xmlSurfaceMap.value(d.surface));
    _writeText(E_Flags, _xmlSurfaceOffsetMap.value(d.surfaceOffset));
    _writeText(E_Flags, _xmlSearchMap.value(d.searchRange));
    _writeText(E_Flags, _xmlVelocityMap.value(d.velocityMode));
    _writeText(E_Notes, d.notes);
    for (const QString& name : d.alsoKnownAs)
        _writeText(E_AlsoKnownAs, name);
    _writeText(E_Angle, QString::number(d.angle));
    // The order must follow the Element numbers from E_Diameter to E_DefaultDepth, because the
    // loop below only counts up: radius is at index 3 and gets 12 + 3 = 15, which is E_Radius.
    const float reals[] = {d.diameter, d.maxDepth,   d.minorDiameter, d.radius, d.height,      d.plungeVel,
                           d.cleanVel, d.cleanDepth, d.maxPass,       d.fillet, d.defaultDepth};
    int element = E_Diameter;
    for (float v : reals)
        _writeText(element++, fixed3(v));
    _writeText(E_RPM, QString::number(d.rpm));
    // Written only when set, so bits without a power have no such element.
    if (d.power > 0)
        _writeText(E_Power, QString::number(d.power));
    _writeProfile();
    for (auto it = _xmlOpMap.cbegin(); it != _xmlOpMap.cend(); ++it)
        _writeOperation(it.value());
}

void BitReader::_writeProfile()
{
    _writer->writeStartElement(g_xmlMap[E_Profile]);
    for (const BitProfile::ShapeType& shape : _bit->description.profile.shapeList()) {
        // Shapes with too few points are left out, the same choice Bit::save() makes, and the
        // point indexes below rely on it. Attributes written after writeEmptyElement() still
        // belong to that element.
        if (shape.type == BitProfile::Line && shape.points.size() >= 2) {
            _writer->writeEmptyElement(g_xmlMap[E_Line]);
            _writer->writeAttribute(g_xmlAttrs[A_p1], pointText(shape.points[0]));
            _writer->writeAttribute(g_xmlAttrs[A_p2], pointText(shape.points[1]));
        } else if (shape.type == BitProfile::Arc && shape.points.size() >= 3) {
            _writer->writeEmptyElement(g_xmlMap[E_Arc]);
            _writer->writeAttribute(g_xmlAttrs[A_p1], pointText(shape.points[0]));
            _writer->writeAttribute(g_xmlAttrs[A_p2], pointText(shape.points[1]));
            _writer->writeAttribute(g_xmlAttrs[A_p3], pointText(shape.points[2]));
        }
    }
    _writer->writeEndElement();
}

void BitReader::_writeOperation(const QString& type)
{
    _writer->writeStartElement(g_xmlMap[E_Operation]);
    _writer->writeAttribute(g_xmlAttrs[A_type], type);
    // The carve operation gets one table for each carve quality, the vector operation a single
    // table.
    if (type == _xmlOpMap.value(0)) {
        for (int q = 0; q < QUALITY_CARVE_COUNT; ++q)
            _writeCarveVelTable(_xmlQualityMap.value(q));
    } else {
        _writeVectorVelTable();
    }
    _writer->writeEndElement();
}

static void writeRows(QXmlStreamWriter* w, const Bit::VelTable& t)
{
    // Exactly three rows go out, the most that _readVelTable() accepts.
    const float rows[3][2] = {{t.depth0, t.vel0}, {t.depth1, t.vel1}, {t.depth2, t.vel2}};
    for (const auto& row : rows) {
        // 30 is E_Velocity and 3 below is A_depth, giving for example a Velocity element with
        // depth "0.250" and text "100.000". Both must follow any renumbering of the enums.
        w->writeStartElement(BitReader::g_xmlMap[30]);
        w->writeAttribute(BitReader::g_xmlAttrs[3], fixed3(row[0]));
        w->writeCharacters(fixed3(row[1]));
        w->writeEndElement();
    }
}

void BitReader::_writeCarveVelTable(const QString& quality)
{
    // The caller passes the words of numbers 0 up to QUALITY_CARVE_COUNT, so this finds the number
    // it started from; the bound below keeps the index inside the array for other words.
    const int q = numberOf(_xmlQualityMap, quality, 0);
    const Bit::CarveData& carve = _bit->description.carve[q < QUALITY_CARVE_COUNT ? q : 0];
    _writer->writeStartElement(g_xmlMap[E_VelTable]);
    _writer->writeAttribute(g_xmlAttrs[A_quality], quality);
    writeRows(_writer.get(), carve.vel);
    _writeText(E_Stepover, QString::number(carve.stepover));
    _writer->writeEndElement();
}

void BitReader::_writeVectorVelTable()
{
    _writer->writeStartElement(g_xmlMap[E_VelTable]);
    // On reading, the rows of a vector table go to vectorVel whatever its quality says. No
    // stepover is written, as that belongs to the carve qualities.
    _writer->writeAttribute(g_xmlAttrs[A_quality], _xmlQualityMap.value(QUALITY_DEFAULT));
    writeRows(_writer.get(), _bit->description.vectorVel);
    _writer->writeEndElement();
}

// Can be called at any time and repeatedly; with nothing being written it answers true.
bool BitReader::close()
{
    bool ok = true;
    _fileName.clear();
    if (_reader) {
        // The reader goes before the file it points to.
        _reader.reset();
        _readFile.reset();
    }
    // Needed when open() failed: the file object then exists without a reader.
    _readFile.reset();
    if (_bit && _bitOwned)
        delete _bit;
    _bit = nullptr;
    _bitOwned = false;
    if (_writer) {
        _writer->writeEndElement(); // BitList
        _writer->writeEndDocument();
        // Asked after the end tags are written, so that an error in these last writes counts too.
        ok = !_writer->hasError();
        _writer.reset();
        // The old file is replaced only by a completely written new one.
        if (ok) {
            // The commit itself can still fail, and its reason is copied into _errorText because
            // the file object is destroyed just below.
            ok = _writeFile->commit();
            if (!ok)
                _errorText = QStringLiteral("cannot write %1: %2")
                                 .arg(_writeFile->fileName(), _writeFile->errorString());
        } else {
            _errorText = QStringLiteral("cannot write %1").arg(_writeFile->fileName());
            _writeFile->cancelWriting();
        }
        _writeFile.reset();
    }
    return ok;
}

// Prints the state for debugging and changes nothing. Whether _reader or _writer exists decides
// which message appears; with neither there is none.
void BitReader::_error() const
{
    if (_reader)
        qDebug() << "BitReader error:" << _reader->errorString() << "in file"
                 << (_readFile ? _readFile->fileName() : QString()) << "at line" << _reader->lineNumber()
                 << "offset" << _reader->characterOffset();
    else if (_writer)
        qDebug() << "BitWriter error: unable to write"
                 << "in file" << _fileName;
}
