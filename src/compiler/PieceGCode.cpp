// G-code output of a board piece: for machines that are not the program's own,
// each face of each quality becomes a plain G-code file shaped by a machine
// definition, beside a simulator project naming its tools, workpiece and file.
#include "compiler/Piece.h"

#include "compiler/Script4.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "core/MachineDefinitions.h"
#include "core/TykSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Writes a board face as a text G-code file together with a JSON simulator project that describes
// the same tools and workpiece. _openGCodeFiles must run first: it reads the machine definition,
// fixes yOffset and starts both files. outputGCode then appends one block of moves per call, and
// _writeSimulatorTool adds an entry to the open "tools" object. _closeGCodeFiles writes both
// endings and commits or drops the pair. The methods share the definition's settings, the last
// position and feed, and _gcodeRefused, by which a bad value found midway keeps both files from
// being committed.
constexpr double MinSafeHeight = 0.25;                   // inches
constexpr double MinToolDiameter = 0.007874015748031498; // 0.2 mm, in inches
constexpr double MmPerInch = 25.4;
// The output's precision: six decimals of its unit.
constexpr double OutputPrecision = 1e-6;
// A move plunges when it descends more than this many times its horizontal
// travel.
constexpr double PlungeSteepness = 10;

// Fixed notation with six decimals; never "-0.000000".
QString fixed6(double v)
{
    // 5e-7 is half of the sixth decimal, so anything smaller would print as zeros anyway;
    // -0.0000003 would otherwise keep its sign.
    if (std::fabs(v) < 5e-7)
        v = 0;
    return QString::number(v, 'f', 6);
}

// A value as the file writes it: rounded to the output's precision.
double written(double v)
{
    // 1.23456789 becomes 1.234568, so distances worked out from such values agree with the
    // positions in the file.
    return std::round(v / OutputPrecision) * OutputPrecision;
}

// A value held to a number of significant digits.
double significant(double v, int digits)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    char text[40];
    // Rounds by printing and reading back: 187.000001 at seven digits prints as "187" and returns
    // as 187. The digit counts used here fit the buffer with sign, point and exponent.
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits).ptr;
    double out = v;
    std::from_chars(text, end, out);
    return out;
}

// A point's coordinate, from single precision, carries seven significant
// digits (a millimetre value worked out in inches comes back as 187.000001
// otherwise); a velocity that the bit's schedule works out in single
// precision six; the rest is float noise.
double coordinate(double v)
{
    return significant(v, 7);
}

double sixDigits(double v)
{
    return significant(v, 6);
}

// The shortest form with six significant digits (JSON numbers, template values).
QString short6(double v)
{
    // JSON has no form for infinity or NaN, so those go out as 0.
    if (!std::isfinite(v))
        v = 0;
    return QString::number(v, 'g', 6);
}

// Items are joined with nothing between them, so the definition's texts must carry their own line
// ends. A value that is not an array gives an empty string.
QString joinedItems(const QJsonValue& value)
{
    QString out;
    for (const QJsonValue& item : value.toArray())
        out += item.isString() ? item.toString() : item.toVariant().toString();
    return out;
}

// The suffix becomes part of the file name and keeps the qualities in separate files; a value not
// listed adds nothing.
const char* qualitySuffix(int quality)
{
    switch (quality) {
    case QUALITY_DRAFT: return "_Draft";
    case QUALITY_GOOD: return "_Good";
    case QUALITY_BEST: return "_Best";
    case QUALITY_OPTIMAL: return "_Optimal";
    default: return "";
    }
}

// The simulator's tool shape of a bit's tool type, or null when it has none.
const char* simulatorShape(int toolType)
{
    // A tapered ballnose is shown as a plain ballnose and a laser as a cylinder. A null result
    // makes _writeSimulatorTool leave the tool out.
    switch (toolType) {
    case Bit::Ballnose:
    case Bit::TaperedBallnose: return "ballnose";
    case Bit::Endmill:
    case Bit::Laser: return "cylindrical";
    case Bit::VBit: return "conical";
    default: return nullptr;
    }
}

} // namespace

// Finds the shortest decimal text that identifies the float and reads it as a double. Plain
// widening of 0.1f gives 0.100000001490116, this gives 0.1, so later scaling by 25.4 or 60 does
// not magnify the float's tail.
double Piece::decimalOf(float value)
{
    if (!std::isfinite(value))
        return double(value);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double out = double(value);
    std::from_chars(text, end, out);
    return out;
}

// A descent of 0.5 over 0.04 of travel is a plunge (0.4 < 0.5); over 0.06 it is not. Travel below
// the precision counts as a plunge whatever the descent, so a move straight up qualifies too.
bool Piece::gcodePlunge(double horizontal, double descent, double precision)
{
    return horizontal < precision || horizontal * PlungeSteepness < descent;
}

// The height is kept in inches whatever the board's units; the default 0.25 comes out as 6.35 on a
// metric board.
double Piece::safeHeight() const
{
    return metric ? safeHeightInches * MmPerInch : safeHeightInches;
}

// Interpolates linearly between table entries and holds the end feeds outside them. With depths
// 0.1 and 0.3, no third depth and feeds 100 and 60, a depth of 0.2 gives 80, 0.05 gives 100 and
// 0.4 gives 60. Depth and table must be in the same unit.
double Piece::feedByDepth(const GCodeFeeds& f, double depth)
{
    // A third depth of 0 marks a table of two entries, whose second entry is then the deepest.
    const bool three = f.depth[2] != 0;
    const int last = three ? 2 : 1;
    if (depth >= f.depth[last])
        return f.feed[last];
    if (depth <= f.depth[0])
        return f.feed[0];
    // Picks the pair of entries around the depth. With three entries, a depth equal to the middle
    // one takes the second pair and yields exactly the middle feed.
    const int lo = (!three || depth < f.depth[1]) ? 0 : 1;
    const double d0 = f.depth[lo], d1 = f.depth[lo + 1];
    if (d1 <= d0)
        return f.feed[lo];
    const double feed = (f.feed[lo] * (d1 - depth) + f.feed[lo + 1] * (depth - d0)) / (d1 - d0);
    return feed == 0 ? f.feed[lo] : feed;
}

// Project "Sign", face 0 and QUALITY_BEST give "Sign_Front_Best"; any face other than 0 is named
// as the back.
QString Piece::gcodeBaseName(const QString& project, int face, int quality)
{
    return project + (face == 0 ? QStringLiteral("_Front") : QStringLiteral("_Back")) +
           QLatin1String(qualitySuffix(quality));
}

// Parentheses and semicolons delimit G-code comments, a percent sign marks the program's start or
// end, and a line break would begin a new command. Each such character, and each UTF-16 unit
// outside printable ASCII, becomes an underscore, so the length stays the same: "Bit (A)" becomes
// "Bit _A_".
QString Piece::gcodeSafeName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool keep = u >= 0x20 && u < 0x7F && u != '(' && u != ')' && u != ';' && u != '%';
        out += keep ? c : QLatin1Char('_');
    }
    return out;
}

// A separator or ".." could lead a path built from the name into another folder, and a null
// character could cut it short. A name of spaces alone is refused too, but spaces around a name
// are accepted and not removed.
bool Piece::isBareMachineName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String("..")) &&
           !name.contains(QChar(0));
}

// The result includes the surrounding quotes, so callers insert it without adding their own.
QString Piece::jsonQuoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // Control characters and the line separators that some readers
            // take for line ends go as escapes; everything else as UTF-8.
            if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Replaces the project's "files" list with the one given name and keeps its other members. Returns
// an empty string on success, otherwise a translated message to show.
QString Piece::copySimulatorProject(const QString& source, const QString& destination, const QString& gcodeName)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("MainForm", "%1 could not be read").arg(source);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return QCoreApplication::translate("MainForm", "%1 is not a simulator project").arg(source);
    QJsonObject object = document.object();
    object.insert(QStringLiteral("files"), QJsonArray{gcodeName});
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // Written aside and renamed, so a failed write keeps the old file.
    QSaveFile out(destination);
    // The conditions run in order, so a short write is never committed, and the QSaveFile drops
    // its temporary file when it goes out of scope.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QCoreApplication::translate("MainForm", "%1 could not be written").arg(destination);
    return {};
}

// Gives the final path, not that of QSaveFile's temporary file, and an empty string when no file
// is open.
QString Piece::gcodeFilePath() const
{
    return _gcodeFile ? _gcodeFile->fileName() : QString();
}

QString Piece::simulatorFilePath() const
{
    return _simulatorFile ? _simulatorFile->fileName() : QString();
}

// Millimetres per unit on a metric board, inches per unit otherwise: 400 units per centimetre give
// 0.025. A missing board or a count of 0 gives 0 instead of a division by zero.
double Piece::_outputUnitsPerBoardUnit() const
{
    if (!board)
        return 0;
    // A metric board counts its units per centimetre exactly; its inch
    // figure is rounded to a float.
    if (metric)
        return board->unitsPerCm() > 0 ? 10.0 / board->unitsPerCm() : 0;
    return board->unitsPerInch() > 0 ? 1.0 / board->unitsPerInch() : 0;
}

// The carved band with the supports at both ends: a band from 100 to 900 with supports of 50 each
// gives 900. Without a usable band it is the face's full height. Both yOffset and the simulator's
// workpiece length come from here, which keeps the moves and the workpiece aligned.
int Piece::_carveLengthUnits() const
{
    if (!board)
        return 0;
    int lo = 0, hi = 0, supportLo = 0, supportHi = 0;
    if (board->carveBandBoardY(lo, hi, &supportLo, &supportHi) && lo < hi)
        return hi - lo + supportLo + supportHi;
    return board->faceHeightUnits(0);
}

// Millimetres on inch boards as well, unlike _outputUnitsPerBoardUnit: 1000 units per inch give
// 0.0254.
double Piece::_millimetresPerBoardUnit() const
{
    if (!board)
        return 0;
    if (metric)
        return board->unitsPerCm() > 0 ? 10.0 / board->unitsPerCm() : 0;
    return board->unitsPerInch() > 0 ? MmPerInch / board->unitsPerInch() : 0;
}

// Does nothing without an open file, so one of the two files can be written when the other could
// not be opened. The result of the write is not tested here; QSaveFile remembers an error and its
// commit then fails.
void Piece::_gcode(const QString& text)
{
    if (_gcodeFile)
        _gcodeFile->write(text.toUtf8());
}

// Ends the line as the machine definition asks, so the definition must have been read before the
// first call.
void Piece::_gcodeLine(const QString& text)
{
    _gcode(text + lineEnding);
}

void Piece::_simulator(const QString& text)
{
    if (_simulatorFile)
        _simulatorFile->write(text.toUtf8());
}

// Coolant goes off ahead of the spindle on the same line. With neither under control the result is
// empty, and callers test for that to avoid writing a blank line.
QString Piece::_stopSpindleLine() const
{
    if (coolantControl) {
        QString line = QStringLiteral("M9 (Coolant off) ");
        if (spindleControl)
            line += QStringLiteral("M5 (Stop spindle)");
        return line.trimmed();
    }
    return spindleControl ? QStringLiteral("M5 (Stop spindle)") : QString();
}

// Sets every setting to its default first, so nothing remains from a definition read earlier. A
// bad name, file or extension returns false; a missing or unusable optional entry falls back on
// its own. Needs a board.
bool Piece::_readMachineDefinition()
{
    machineName.clear();
    gcodeExtension.clear();
    lineEnding = QStringLiteral("\n");
    safeHeightInches = MinSafeHeight;
    gcodeHeader.clear();
    gcodeFooter.clear();
    toolChangeTemplate.clear();
    spindleControl = true;
    coolantControl = true;
    maxSpindleRpm = 0;
    spindleDwell = 0;

    const QString type = board->gCodeMachineType();
    // The type comes from the project file and becomes part of a path.
    if (!isBareMachineName(type)) {
        qDebug("Error: machine type \"%s\" is not a machine definition name; no G-code written",
               qPrintable(gcodeSafeName(type)));
        return false;
    }
    const QString path = TykSettings::machineFilePath(type);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        qDebug("Error: machine definition file not found");
        return false;
    }
    QJsonParseError error;
    // Reads one byte past the limit: a file of exactly the limit passes, while a longer one shows
    // itself by the extra byte without being read whole.
    const QByteArray bytes = file.read(MaxMachineDefinitionBytes + 1);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (bytes.size() > MaxMachineDefinitionBytes || error.error != QJsonParseError::NoError || !doc.isObject()) {
        qDebug("Parser failed reading machine definition");
        return false;
    }
    const QJsonObject m = doc.object().value(QStringLiteral("machine")).toObject();
    // The extension ends the names of the files written beside the project.
    if (!isPlainMachineExtension(m.value(QStringLiteral("extension")).toString())) {
        qDebug("Parser failed reading machine definition");
        return false;
    }
    machineName = m.value(QStringLiteral("name")).toString();
    gcodeExtension = QLatin1Char('.') + m.value(QStringLiteral("extension")).toString();
    // A definition without a line ending would run every line into one.
    if (m.contains(QStringLiteral("line-ending")))
        lineEnding = m.value(QStringLiteral("line-ending")).toString();
    gcodeHeader = joinedItems(m.value(QStringLiteral("header")));
    gcodeFooter = joinedItems(m.value(QStringLiteral("footer")));
    toolChangeTemplate = joinedItems(m.value(QStringLiteral("toolChange")));

    const QJsonValue sh = m.value(QStringLiteral("safe-height"));
    // The height may be a JSON number or a string. Seventeen digits carry a double through text
    // unchanged, so both forms share the checks below.
    const QString shText = sh.isDouble() ? QString::number(sh.toDouble(), 'g', 17) : sh.toString().trimmed();
    if (shText.isEmpty()) {
        qDebug("no safe-height provided");
    } else {
        bool ok = false;
        const double v = shText.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            qDebug("safe-height value could not be converted to a floating point number.");
        else if (v < MinSafeHeight)
            qDebug("refusing to reduce safe-height from %f to %f inches", MinSafeHeight, v);
        else {
            // In inches, even for a metric board. The value can only raise the height: 0.1 is
            // refused and leaves 0.25 in force.
            safeHeightInches = v;
            qDebug("set new safe-height value: %f inches", v);
        }
    }
    // A value that is present but not a JSON boolean reads as false and switches the control off;
    // the coolant entry works the same way.
    if (m.contains(QStringLiteral("spindle-control")))
        spindleControl = m.value(QStringLiteral("spindle-control")).toBool();
    if (m.contains(QStringLiteral("coolant")))
        coolantControl = m.value(QStringLiteral("coolant")).toBool();
    // 0, also the result for a value that is not a whole number, means no limit.
    if (m.contains(QStringLiteral("max-spindle-rpm")))
        maxSpindleRpm = m.value(QStringLiteral("max-spindle-rpm")).toInt();
    if (m.contains(QStringLiteral("spindle-dwell"))) {
        const double dwell = m.value(QStringLiteral("spindle-dwell")).toDouble();
        spindleDwell = std::isfinite(dwell) ? dwell : 0;
    }
    return true;
}

// Returns true when at least one of the two files is open. The definition has to be read before
// anything is opened, since it supplies the extension, line ending, header and safe height.
bool Piece::_openGCodeFiles()
{
    if (!board || !board->generateGCodeOutput)
        return false;
    if (!_readMachineDefinition())
        return false;
    const QString folder = TykSettings::libraryDir() + QStringLiteral("/gcode");
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        qDebug("could not create the G-code folder %s", qPrintable(folder));
        return false;
    }
    // The controller starts each file afresh: nothing it was sent before
    // counts.
    _lastFeed = 0;
    _lastX = 0;
    _lastY = 0;
    _lastZ = 0;
    gcodeFeeds = {};
    _simulatorHasTool = false;
    _gcodeRefused = false;

    // The builder's quality number counts from 1 for the Draft-compiled
    // program, which users know as "Good" (and the second as "Best"); the
    // main window looks the files up by those names.
    const QString base =
        folder + QLatin1Char('/') + gcodeBaseName(Script4::compileProjectName, face, Script4::compileQuality);
    // Output goes to a temporary file until the commit, so an earlier file of this name stays in
    // place if the compile stops.
    _gcodeFile = std::make_unique<QSaveFile>(base + gcodeExtension);
    if (!_gcodeFile->open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug("could not write %s", qPrintable(_gcodeFile->fileName()));
        _gcodeFile.reset();
    }
    _simulatorFile = std::make_unique<QSaveFile>(base + QStringLiteral(".camotics"));
    if (!_simulatorFile->open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug("could not write %s", qPrintable(_simulatorFile->fileName()));
        _simulatorFile.reset();
    }

    // Board Y and output Y run in opposite directions; outputGCode subtracts each Y from this
    // length, so it must be set before the first block.
    yOffset = _carveLengthUnits() * _outputUnitsPerBoardUnit();
    qDebug("yOffset = %f", yOffset);

    if (_gcodeFile) {
        _gcodeLine(metric ? QStringLiteral("G21 (Units in millimeters)")
                          : QStringLiteral("G20 (Units in inches)"));
        // Written as it stands, with the definition's own line ends. The units come before it, and
        // the lift follows so that the bit is raised before it travels to the origin.
        _gcode(gcodeHeader);
        _gcodeLine(QStringLiteral("G0 Z") + fixed6(safeHeight()));
        _gcodeLine(QStringLiteral("G0 X 0.000 Y 0.000"));
    }
    if (_simulatorFile) {
        const QString units = metric ? QStringLiteral("\"metric\"") : QStringLiteral("\"imperial\"");
        // Leaves the "tools" object open for _writeSimulatorTool; _closeGCodeFiles closes it. The
        // two resolutions are the same size, 0.02 inch being 0.508 mm.
        _simulator(
            QStringLiteral("{\n\t\"units\": %1,\n\t\"resolution-mode\": \"medium\",\n\t\"resolution\": %2,\n"
                           "\t\"tools\": {\n")
                .arg(units, metric ? QStringLiteral("0.508") : QStringLiteral("0.02")));
    }
    return _gcodeFile || _simulatorFile;
}

// The entry is keyed by toolCount and described by toolName as they stand at the call, so both
// must already belong to this bit.
void Piece::_writeSimulatorTool(const Bit* bit)
{
    if (!_simulatorFile || !bit)
        return;
    const char* shape = simulatorShape(bit->description.toolType);
    if (!shape) {
        qDebug("Unhandled Bit:%s", qPrintable(gcodeSafeName(bit->description.name)));
        return;
    }
    const double scale = metric ? MmPerInch : 1.0;
    // Holds very thin bits, or one whose width is 0, to a diameter the simulator can still draw.
    const double diameterIn = std::max(double(bit->width()), MinToolDiameter);
    const double diameter = diameterIn * scale;
    double length = double(bit->maxDepth()) * scale;
    // A cone's length follows from its radius and half its angle: a 60 degree bit 0.5 wide gives
    // 0.25 / tan(30°), about 0.433. An angle of 0 keeps the bit's maximum depth.
    if (std::strcmp(shape, "conical") == 0) {
        const double half = bit->description.angle / 2.0 * M_PI / 180.0;
        length = std::tan(half) > 0 ? (diameter / 2) / std::tan(half) : length;
    }
    if (!std::isfinite(diameter) || !std::isfinite(length)) {
        qDebug("G-code: bit %s has a width or length that is not a number; the face's G-code is not written",
               qPrintable(gcodeSafeName(bit->description.name)));
        _gcodeRefused = true;
        return;
    }
    const QString units = metric ? QStringLiteral("\"metric\"") : QStringLiteral("\"imperial\"");
    // The comma goes ahead of every entry but the first, because the last tool is not known until
    // the files close.
    QString entry = _simulatorHasTool ? QStringLiteral(",\n") : QString();
    entry += QStringLiteral("\t\t\"%1\": {\n").arg(toolCount);
    entry += QStringLiteral("\t\t\t\"units\": %1,\n").arg(units);
    entry += QStringLiteral("\t\t\t\"shape\": \"%1\",\n").arg(QLatin1String(shape));
    entry += QStringLiteral("\t\t\t\"length\": %1,\n").arg(short6(length));
    entry += QStringLiteral("\t\t\t\"diameter\": %1,\n").arg(short6(diameter));
    entry += QStringLiteral("\t\t\t\"description\": %1\n").arg(jsonQuoted(toolName));
    entry += QStringLiteral("\t\t}");
    _simulator(entry);
    _simulatorHasTool = true;
}

// A refusal recorded by outputGCode or _writeSimulatorTool overrides keep. Both endings are
// written even when the files are then dropped; the choice falls in the loop below.
void Piece::_closeGCodeFiles(bool keep)
{
    keep = keep && !_gcodeRefused;
    _gcodeRefused = false;
    if (_gcodeFile) {
        // The bit rises before the spindle stops and before the travel to the origin, so it does
        // neither in the wood.
        _gcodeLine(QStringLiteral("G0 Z") + fixed6(safeHeight()));
        if (const QString stop = _stopSpindleLine(); !stop.isEmpty())
            _gcodeLine(stop);
        _gcodeLine(QStringLiteral("G0 X 0.000 Y 0.000"));
        _gcode(gcodeFooter);
    }
    // Taken now because the loop below resets the file, after which gcodeFilePath returns an empty
    // string.
    const QString gcodeName = QFileInfo(gcodeFilePath()).fileName();
    if (_simulatorFile) {
        // The simulator reads its workpiece in millimetres on inch boards too.
        const double mm = _millimetresPerBoardUnit();
        const double thickness = board ? board->faceDepthUnits(0) * mm : 0;
        const double width = board ? board->faceWidthUnits(0) * mm : 0;
        const double length = _carveLengthUnits() * mm;
        QString tail = QStringLiteral("\n\t},\n");
        tail += QStringLiteral("\t\"workpiece\": {\n\t\t\"automatic\": false,\n\t\t\"bounds\": {\n");
        // The workpiece's top lies at Z 0 and its wood below, matching the negative Z that
        // outputGCode writes for cuts.
        tail += QStringLiteral("\t\t\t\"min\": [0, 0, %1],\n").arg(short6(-thickness));
        tail += QStringLiteral("\t\t\t\"max\": [%1, %2, 0]\n").arg(short6(width), short6(length));
        tail += QStringLiteral("\t\t}\n\t},\n");
        tail += QStringLiteral("\t\"files\": [\n\t\t\t%1\n\t\t]\n}\n").arg(jsonQuoted(gcodeName));
        _simulator(tail);
    }
    for (std::unique_ptr<QSaveFile>* f : {&_gcodeFile, &_simulatorFile}) {
        if (!*f)
            continue;
        // Both files share one fate when the face is incomplete; cancelled ones leave any earlier
        // file untouched. A failed commit is only logged and does not stop the other file.
        if (!keep) {
            qDebug("face not compiled whole: %s not written", qPrintable((*f)->fileName()));
            (*f)->cancelWriting();
        } else if (!(*f)->commit()) {
            qDebug("could not write %s: %s", qPrintable((*f)->fileName()), qPrintable((*f)->errorString()));
        }
        f->reset();
    }
    if (keep && !gcodeName.isEmpty())
        qDebug("new gcode filename is %s", qPrintable(gcodeName));
}

// Takes points as packed floats: stride is the number of floats per point, offset the place of X,
// with Y and Z after it. With stride 5 and offset 0, floats 0 to 2 are the position and float 4
// the velocity. Everything is checked before the first line is written. False means the face was
// refused; a call with no file or no bit writes nothing and returns true.
bool Piece::outputGCode(const unsigned char* points, int byteCount, double zScale, bool raster,
                        QualityEnum quality, int stride, int offset, QByteArray* stream)
{
    if (!_gcodeFile)
        return true;
    const BitEntry* entry = currentBitEntry;
    const Bit* bit = entry ? entry->bit : nullptr;
    if (!bit) {
        qDebug("G-code: a block without a bit is not written");
        return true;
    }

    // A quality beyond the carve tables falls back to the draft table instead of reading past the
    // array.
    const Bit::VelTable& table =
        raster ? bit->description.carve[quality < QUALITY_CARVE_COUNT ? quality : QUALITY_DRAFT].vel
               : bit->description.vectorVel;
    const double scale = metric ? MmPerInch : 1.0;
    GCodeFeeds f;
    const float depths[3] = {table.depth0, table.depth1, table.depth2};
    const float speeds[3] = {table.vel0, table.vel1, table.vel2};
    for (int i = 0; i < 3; ++i) {
        // Table velocities are inches per second and G-code feeds are units per minute: 2 becomes
        // 120 on an inch board and 3048 on a metric one.
        f.depth[i] = decimalOf(depths[i]) * scale;
        f.feed[i] = decimalOf(speeds[i]) * 60.0 * scale;
    }
    f.plunge = decimalOf(bit->description.plungeVel) * 60.0 * scale;

    // Counts whole points: 100 bytes at stride 4 give 100 / 16 = 6, and the rest is ignored. A
    // layout without room for three coordinates gives 0, so the readers below are never called
    // with it.
    const int n = stride > 0 && offset >= 0 && offset + 3 <= stride && byteCount > 0
                      ? byteCount / (stride * int(sizeof(float)))
                      : 0;
    // Copies the bytes out because the buffer need not be aligned for float.
    auto at = [&](int i, int k) {
        float v;
        std::memcpy(&v, points + (size_t(i) * stride + offset + k) * sizeof(float), sizeof v);
        return decimalOf(v);
    };
    // The velocity is each point's last float, after its coordinates.
    const bool hasVelocity = stride > offset + 3;
    auto velocityOf = [&](int i) {
        float v;
        std::memcpy(&v, points + (size_t(i) * stride + stride - 1) * sizeof(float), sizeof v);
        return decimalOf(v);
    };

    // Another controller takes whatever it is sent: a move or a feed that is
    // not a number must never reach a file.
    bool finite = !_gcodeRefused && std::isfinite(zScale) && std::isfinite(f.plunge);
    for (int i = 0; i < 3; ++i)
        finite = finite && std::isfinite(f.depth[i]) && std::isfinite(f.feed[i]);
    // Tests the scaled values, since those are what get written. Point velocities are not tested
    // here: an unusable one is replaced in the move loop.
    for (int i = 0; i < n && finite; ++i)
        for (int k = 0; k < 3; ++k)
            finite = finite && std::isfinite(at(i, k) * scale * (k == 2 ? zScale : 1.0));
    // A feed of 0 would go out as "F0", which a controller refuses to cut
    // at: a table entry without a feed takes the one before it (the first
    // entry the first feed the table has), as the bit's own feed rules do; a
    // plunge without a feed the slowest of the table. A bit without any feed
    // cannot be written for another machine.
    double anyFeed = 0;
    // The negated comparison also passes over negative feeds, not just 0.
    for (int i = 0; i < 3 && !(anyFeed > 0); ++i)
        anyFeed = f.feed[i];
    if (finite && !(anyFeed > 0)) {
        qDebug("G-code: bit %s has no feed rate; the face's G-code is not written",
               qPrintable(gcodeSafeName(bit->description.name)));
        fail(QStringLiteral("The bit \"%1\" has no feed rate; no G-code was written.").arg(bit->description.name));
        _gcodeRefused = true;
        return false;
    }
    if (finite) {
        double slowest = anyFeed;
        // Goes upward so that each gap takes an entry already filled: feeds 0, 80, 50 become 80,
        // 80, 50, and a missing plunge feed then becomes 50.
        for (int i = 0; i < 3; ++i) {
            if (!(f.feed[i] > 0))
                f.feed[i] = i > 0 ? f.feed[i - 1] : anyFeed;
            slowest = std::min(slowest, f.feed[i]);
        }
        if (!(f.plunge > 0))
            f.plunge = slowest;
    }
    if (!finite) {
        qDebug("G-code: a block of bit %s holds a value that is not a number; the face's G-code is not written",
               qPrintable(gcodeSafeName(bit->description.name)));
        fail(QStringLiteral("The tool path of the bit \"%1\" holds a size, position or feed that is not a "
                            "number; no G-code was written.")
                 .arg(bit->description.name));
        // Makes _closeGCodeFiles drop both files, and any later block of this face is refused as
        // well.
        _gcodeRefused = true;
        return false;
    }

    const QString safe = QStringLiteral("G0 Z") + fixed6(safeHeight());
    _gcodeLine(safe);

    // Without a previous entry the tool counts as different, so the change is written.
    const bool sameTool = previousBitEntry && previousBitEntry->sameTool(currentBitEntry);
    if (!sameTool) {
        // The spindle and coolant stop before the template's text and start again after it. The
        // tool name is cleaned because it may land inside a G-code comment, while short6 keeps the
        // height compact.
        QString change = toolChangeTemplate;
        change.replace(QLatin1String("%safeheight"), short6(safeHeight()));
        change.replace(QLatin1String("%toolnumber"), QString::number(toolCount));
        change.replace(QLatin1String("%toolname"), gcodeSafeName(toolName));
        if (const QString stop = _stopSpindleLine(); !stop.isEmpty())
            _gcodeLine(stop);
        _gcode(change);
        if (spindleControl) {
            QString start = QStringLiteral("M3 (Spindle on) ");
            if (coolantControl)
                start += QStringLiteral("M8 (Coolant on)");
            _gcodeLine(start.trimmed());
        } else if (coolantControl) {
            _gcodeLine(QStringLiteral("M8 (Coolant on)"));
        }
    }
    // Compares the entries themselves, not the tools: another entry with the same tool gets its
    // speed line without a tool change. A limit of 10000 lowers a bit's 18000 to 10000.
    if (spindleControl && currentBitEntry != previousBitEntry) {
        int speed = bit->description.rpm;
        if (maxSpindleRpm > 0 && maxSpindleRpm < speed)
            speed = maxSpindleRpm;
        _gcodeLine(QStringLiteral("S%1 (Set spindle speed)").arg(speed));
        if (spindleDwell > 0)
            _gcodeLine(
                QStringLiteral("G4 P%1 (Wait for spindle to reach speed)").arg(spindleDwell, 0, 'f', 1));
    }

    if (!raster)
        for (int i = 0; i < 3; ++i)
            qDebug("depth: %f <==> velocity: %f", f.depth[i], f.feed[i]);
    gcodeFeeds = f;

    // Sets the feed the controller starts from and records its text, so the first move adds an F
    // line only if its feed differs.
    _gcodeLine(QStringLiteral("F") + fixed6(f.feed[0]) + QStringLiteral(" (Set feed rate)"));
    _lastFeed = f.feed[0];
    QString lastFeedText = fixed6(_lastFeed);

    // Output units per minute of a velocity in inches per second.
    const double perMinute = 60.0 * scale;
    const double plungeVelocity = f.plunge / perMinute;
    std::vector<float> velocities;
    if (stream)
        velocities.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Every comparison is of the values as written.
        const double x = written(coordinate(at(i, 0) * scale));
        // With yOffset 12, a point at 2.5 is written as 9.5. Depth below is positive into the wood
        // and becomes a negative Z.
        const double y = written(yOffset - coordinate(at(i, 1) * scale));
        const double z = written(-coordinate(at(i, 2) * scale * zScale));
        // Travels above the first point at safe height and records that as the last position. The
        // first G1 then has no horizontal travel and so runs at the plunge feed.
        if (i == 0) {
            _gcodeLine(QStringLiteral("G0 X%1 Y%2 Z%3").arg(fixed6(x), fixed6(y), fixed6(safeHeight())));
            _lastX = x;
            _lastY = y;
            _lastZ = written(safeHeight());
        }
        const double horizontal = std::hypot(x - _lastX, y - _lastY);
        double velocity = hasVelocity ? velocityOf(i) : 0;
        // The plunge feed comes before the point's own velocity, and the depth table serves only
        // when the point has no usable one. The depth is passed as -z, in output units like the
        // table.
        if (gcodePlunge(horizontal, _lastZ - z, OutputPrecision))
            velocity = plungeVelocity;
        else if (!(velocity > 0) || !std::isfinite(velocity))
            velocity = feedByDepth(f, -z) / perMinute;
        velocity = sixDigits(velocity);
        const double feed = velocity * perMinute;
        const QString feedText = fixed6(feed);
        // Compares the printed feeds, so a difference too small to show in six decimals does not
        // add a line.
        if (feedText != lastFeedText) {
            _gcodeLine(QStringLiteral("F") + feedText);
            _lastFeed = feed;
            lastFeedText = feedText;
        }
        _gcodeLine(QStringLiteral("G1 X%1 Y%2 Z%3").arg(fixed6(x), fixed6(y), fixed6(z)));
        _lastX = x;
        _lastY = y;
        _lastZ = z;
        if (stream)
            velocities.push_back(float(velocity));
    }
    _gcodeLine(safe);

    // The machine program of a G-code compile only gives the carve time:
    // its moves run at the feeds of the file.
    if (stream && hasVelocity && stream->size() >= qsizetype(size_t(n) * stride * sizeof(float))) {
        // Overwrites the last float of each point with the velocity the file uses, in inches per
        // second; the coordinates stay as they were. The size test above keeps the writes within
        // the stream.
        char* out = stream->data();
        for (int i = 0; i < n; ++i)
            std::memcpy(out + (size_t(i) * stride + stride - 1) * sizeof(float), &velocities[size_t(i)],
                        sizeof(float));
    }
    return true;
}
