// G-code tool notes: every tool number a program names, with the comment
// that describes it and the bit's diameter, kind and angle read from it.
#include "importers/GCodeParser.h"

#include "importers/GCodeNumbers.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// The description's first match of a pattern, its first group as a number.
bool firstNumber(const QRegularExpression& re, const QString& text, double* value, double* second = nullptr)
{
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    *value = m.captured(1).toDouble(&ok);
    if (second)
        *second = m.captured(2).toDouble();
    return ok;
}

} // namespace

void GCodeParser::noteTool(const Block& block, State& state, int64_t line)
{
    if (!block.has('T'))
        return;
    int32_t t = 0;
    if (!GCodeNumbers::roundToInt32(block.word('T'), &t))
        return; // no tool has such a number
    state.tool = t;
    const auto found = m_toolIndex.constFind(t);
    const int index = found == m_toolIndex.constEnd() ? -1 : *found;
    // The first description of a tool wins.
    if (index >= 0 && !m_stats.tools[index].description.isEmpty())
        return;
    if (index < 0 && m_stats.tools.size() >= MaxTools) {
        if (_noting())
            warn(QCoreApplication::translate("GCodeParser", "more than %1 tools; the rest were not recorded")
                     .arg(MaxTools),
                 0);
        return;
    }
    // The tool's own line first; then the comment line just before, when it names the tool
    // by its T word; then the first comment line that named it so (a header listing the
    // tools); then the line just before when it describes a bit without naming a tool.
    QString description = toolPart(block.comment.trimmed(), t, true);
    const auto named = m_namedTools.constFind(t);
    if (description.isEmpty() && named != m_namedTools.constEnd() && !namesTool(m_pendingComment, t))
        description = *named;
    if (description.isEmpty() && (index < 0 || m_toolTried[size_t(index)] != m_pendingGeneration)) {
        if (index >= 0)
            m_toolTried[size_t(index)] = m_pendingGeneration;
        description = toolPart(m_pendingComment, t, false);
    }
    if (index >= 0) {
        GCodeTool& known = m_stats.tools[index];
        if (!description.isEmpty()) {
            known.description = description;
            known.diameter = inferDiameter(description, &known.kind, &known.angle);
        }
        return;
    }
    GCodeTool tool;
    tool.number = t;
    tool.description = description;
    tool.line = GCodeNumbers::saturated(line);
    tool.diameter = inferDiameter(description, &tool.kind, &tool.angle);
    m_toolIndex.insert(t, int(m_stats.tools.size()));
    m_stats.tools.append(tool);
    m_toolTried.push_back(m_pendingGeneration);
}

QString GCodeParser::toolPart(const QString& text, int32_t number, bool ownLine)
{
    if (text.isEmpty())
        return QString();
    // A bit is described in a few words; a comment of thousands is read no further.
    const QString head = text.left(1024);
    static const QRegularExpression toolWord(QStringLiteral("\\bT0*(\\d+)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    struct Named {
        qsizetype at;
        qint64 number;
    };
    QList<Named> named;
    bool several = false;
    for (auto it = toolWord.globalMatch(head); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint64 n = m.captured(1).toLongLong();
        named.append(Named{m.capturedStart(), n});
        several = several || n != named.first().number;
    }
    if (several) {
        for (qsizetype i = 0; i < named.size(); ++i) {
            if (named[i].number != number)
                continue;
            qsizetype end = head.size();
            for (qsizetype k = i + 1; k < named.size(); ++k)
                if (named[k].number != number) {
                    end = named[k].at;
                    break;
                }
            QString part = head.mid(named[i].at, end - named[i].at).trimmed();
            while (!part.isEmpty() && QStringLiteral(",;|/-").contains(part.back()))
                part.chop(1);
            return part.trimmed();
        }
        return QString(); // the comment describes other tools
    }
    if (ownLine)
        return text;
    if (!looksLikeToolComment(text, number))
        return QString();
    if (named.isEmpty()) {
        // Several bits listed without their numbers: which is which cannot be told.
        static const QRegularExpression separators(QStringLiteral("[,;|]|\\band\\b"));
        int described = 0;
        for (const QString& part : head.split(separators, Qt::SkipEmptyParts))
            if (inferDiameter(part, nullptr, nullptr) > 0)
                ++described;
        if (described >= 2)
            return QString();
    }
    return text;
}

void GCodeParser::_noteNamedTools(const QString& comment)
{
    // Most comment lines name no tool: only those with a T before a digit are looked at.
    bool candidate = false;
    for (qsizetype i = 0; i + 1 < comment.size() && !candidate; ++i)
        candidate = (comment.at(i) == u'T' || comment.at(i) == u't') && comment.at(i + 1).isDigit();
    if (!candidate || m_namedTools.size() >= MaxTools)
        return;
    static const QRegularExpression toolWord(QStringLiteral("\\bT0*(\\d{1,9})\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (auto it = toolWord.globalMatch(comment.left(1024)); it.hasNext() && m_namedTools.size() < MaxTools;) {
        const int32_t n = it.next().captured(1).toInt();
        if (m_namedTools.contains(n))
            continue;
        const QString part = toolPart(comment, n, false);
        if (!part.isEmpty())
            m_namedTools.insert(n, part);
    }
}

bool GCodeParser::namesTool(const QString& text, int32_t number)
{
    // The word T<n>, with any leading zeros, case-insensitive: T1, t01 and
    // T001 for tool 1, never T10.
    const QString digits = QString::number(number);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('T') && c != QLatin1Char('t'))
            continue;
        if (i > 0 && isWordChar(text.at(i - 1)))
            continue;
        // As \bT0*<n>\b would: leading zeros, then the number as written in
        // decimal (tool 0 takes its own zero from them).
        qsizetype k = i + 1;
        while (k < n && text.at(k) == QLatin1Char('0'))
            ++k;
        if (number == 0) {
            if (k == i + 1)
                continue;
        } else {
            if (n - k < digits.size() || QStringView(text).mid(k, digits.size()) != digits)
                continue;
            k += digits.size();
        }
        if (k < n && isWordChar(text.at(k)))
            continue;
        return true;
    }
    return false;
}

bool GCodeParser::looksLikeToolComment(const QString& text, int32_t number)
{
    if (text.isEmpty())
        return false;
    if (namesTool(text, number))
        return true;
    static const char* const keywords[] = {"mill",   "bit",  "ball", "flat",     "engrav", "taper",
                                           "cutter", "tool", "nose", "diameter", "dia",    "vee"};
    const QString lower = text.toLower();
    for (const char* k : keywords)
        if (lower.contains(QLatin1StringView(k)))
            return true;
    return false;
}

double GCodeParser::inferDiameter(const QString& description, QString* kind, int32_t* angle)
{
    using RE = QRegularExpression;
    // A bit is described in a few words; the patterns' work grows with the
    // square of a run of digits, so a comment of thousands of them is read
    // no further than this.
    const QString text = description.left(1024);
    const QString lower = text.toLower();
    if (kind) {
        const auto any = [&lower](std::initializer_list<const char*> words) {
            for (const char* w : words)
                if (lower.contains(QLatin1StringView(w)))
                    return true;
            return false;
        };
        // A degree sign read byte by byte from UTF-8 is two characters
        // (U+00C2 U+00B0); either form names an angle.
        // (lower-cased, U+00C2 is U+00E2.)
        static const RE degrees(QStringLiteral("\\d+\\s*(deg|degree|[\\x{00c2}\\x{00e2}]?\\x{00b0})"));
        if (any({"ball", "round nose", "carving", "carve"}))
            *kind = QStringLiteral("ball");
        else if (any({"v-bit", "vbit", "v bit", "vee", "engrav"}) || degrees.match(lower).hasMatch())
            *kind = QStringLiteral("vbit");
        else if (any({"taper"}))
            *kind = QStringLiteral("taper");
        else if (any({"end mill", "endmill", "flat", "square", "straight", "mill"}))
            *kind = QStringLiteral("flat");
    }
    if (text.isEmpty())
        return 0;
    if (angle) {
        static const RE angleRe(
            QStringLiteral("(\\d{2,3})\\s*(?:deg\\b|degree|\\x{00c2}\\x{00b0}|\\x{00b0})"),
            RE::CaseInsensitiveOption);
        double a = 0;
        if (firstNumber(angleRe, text, &a) && a >= 10 && a <= 180)
            *angle = int32_t(a);
    }
    static const RE fraction(QStringLiteral("(\\d+)\\s*/\\s*(\\d+)\\s*(\"|''|in\\b|inch)?"));
    static const RE millimetres(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*mm\\b"), RE::CaseInsensitiveOption);
    static const RE labelled(
        QStringLiteral("(?:\\bd\\s*=|\\bdia\\.?\\s*:?|\\bdiameter\\s*:?)\\s*(\\d+(?:\\.\\d+)?)"),
        RE::CaseInsensitiveOption);
    static const RE inches(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*(\"|''|in\\b|inch)"),
                           RE::CaseInsensitiveOption);
    double v = 0, b = 0;
    if (firstNumber(fraction, text, &v, &b) && b > 0 && b > v)
        return v / b;
    if (firstNumber(millimetres, text, &v) && v > 0 && v < 60)
        return v / 25.4;
    if (firstNumber(labelled, text, &v)) {
        if (v > 0 && v <= 2)
            return v;
        if (v > 2 && v < 60)
            return v / 25.4; // a labelled value above 2 is millimetres
    }
    if (firstNumber(inches, text, &v) && v > 0 && v <= 2)
        return v;
    return 0;
}
