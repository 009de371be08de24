#include "dxf/DxfPreScan.h"

#include <cstdlib>
#include <cstring>

namespace {

enum Kind { Other, LwPolyline, Spline, Leader };

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The tokeniser reads a group code as strtol of the line, cast to int, and takes codes of
// 1100 or more (negative ones too, as unsigned) as no code; the same here.
int groupCode(const char* begin, const char* end)
{
    char buffer[DxfPreScan::kMaxLineBytes + 1];
    const size_t n = size_t(end - begin);
    std::memcpy(buffer, begin, n);
    buffer[n] = '\0';
    return int(std::strtol(buffer, nullptr, 10));
}

// A count as the tokeniser reads it: strtol cast to int.
int countValue(const char* begin, const char* end)
{
    return groupCode(begin, end);
}

// Generous on purpose: the tokeniser compares the line up to a NUL exactly; taking blanks off
// both ends and ignoring case can only make this pass see a polyline or spline where the
// tokeniser sees none (and so refuse more), never the other way round.
Kind kindOf(const char* begin, const char* end)
{
    if (const void* nul = std::memchr(begin, '\0', size_t(end - begin)))
        end = static_cast<const char*>(nul);
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    const size_t n = size_t(end - begin);
    const auto is = [&](const char* word) { return n == std::strlen(word) && strncasecmp(begin, word, n) == 0; };
    if (is("LWPOLYLINE"))
        return LwPolyline;
    if (is("SPLINE"))
        return Spline;
    if (is("LEADER"))
        return Leader;
    return Other;
}

} // namespace

bool DxfPreScan::check(const QByteArray& text, QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (text.size() > kMaxFileBytes)
        return refuse(QStringLiteral("the file is larger than 128 MiB"));

    const char* const data = text.constData();
    const char* const end = data + text.size();
    // The number of lines, for the pairs that remain after each one; every line counts for
    // the length, a last one without its pair too.
    qint64 lines = 0;
    for (const char* p = data; p < end;) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        if (lineEnd - p > kMaxLineBytes)
            return refuse(QStringLiteral("line %1 holds 1,024 bytes or more").arg(lines + 1));
        ++lines;
        p = nl ? nl + 1 : end;
    }
    const qint64 pairs = lines / 2;

    Kind kind = Other;
    qint64 objects = 0;
    // The tokeniser's own state of a light-weight polyline: its announced count and the index
    // of the vertex being filled (-1 before the first), reset by each count.
    bool lwCount = false;
    int lwMax = 0, lwIndex = -1;
    bool splineKnots = false, splinePoints = false, splineFits = false;

    const char* p = data;
    for (qint64 pair = 0; pair < pairs; ++pair) {
        const char* codeBegin = p;
        const char* codeEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* valueBegin = codeEnd + 1;
        const char* nl = static_cast<const char*>(std::memchr(valueBegin, '\n', size_t(end - valueBegin)));
        const char* valueEnd = nl ? nl : end;
        p = nl ? nl + 1 : end;
        const qint64 left = pairs - pair - 1;
        const int code = groupCode(codeBegin, codeEnd);
        if (code == 0 || code == 9) {
            // The tokeniser keeps its arrays from one entity to the next: a polyline or spline
            // ended without its counts would come out with the previous one's vertices.
            if (kind == LwPolyline && !lwCount)
                return refuse(QStringLiteral("a light-weight polyline without its count before pair %1").arg(pair + 1));
            if (kind == Spline && !(splineKnots && splinePoints))
                return refuse(QStringLiteral("a spline without its counts before pair %1").arg(pair + 1));
            if (++objects > kMaxEntities)
                return refuse(QStringLiteral("more than 2,000,000 entities"));
            kind = kindOf(valueBegin, valueEnd);
            lwCount = false;
            splineKnots = splinePoints = splineFits = false;
            continue;
        }
        if (kind == Other || unsigned(code) >= 1100u)
            continue;
        const auto count = [&](const char* what) {
            const int n = countValue(valueBegin, valueEnd);
            if (n < 0 || n > left) {
                refuse(QStringLiteral("%1 count %2 at pair %3 with %4 pairs left").arg(QLatin1String(what)).arg(n)
                           .arg(pair + 1).arg(left));
                return -1;
            }
            return n;
        };
        switch (kind) {
        case LwPolyline:
            if (code == 90) {
                const int n = count("vertex");
                if (n < 0)
                    return false;
                lwCount = true;
                lwMax = n;
                lwIndex = -1;
            } else if (code == 10 || code == 20 || code == 30 || code == 42) {
                if (!lwCount)
                    return refuse(QStringLiteral("a polyline vertex before its count at pair %1").arg(pair + 1));
                if (code == 10 && lwIndex < lwMax - 1)
                    ++lwIndex;
                if (code == 42 && lwIndex < 0)
                    return refuse(QStringLiteral("a bulge before the first vertex at pair %1").arg(pair + 1));
            }
            break;
        case Spline:
            if (code == 72 || code == 73 || code == 74) {
                if (count(code == 72 ? "knot" : code == 73 ? "control point" : "fit point") < 0)
                    return false;
                (code == 72 ? splineKnots : code == 73 ? splinePoints : splineFits) = true;
            } else if ((code == 40 && !splineKnots) ||
                       ((code == 10 || code == 20 || code == 30 || code == 41) && !splinePoints) ||
                       ((code == 11 || code == 21 || code == 31) && !splineFits)) {
                // Before its count the tokeniser would fill the previous spline's arrays.
                return refuse(QStringLiteral("spline data before its count at pair %1").arg(pair + 1));
            }
            break;
        case Leader:
            if (code == 76 && count("leader vertex") < 0)
                return false;
            break;
        case Other:
            break;
        }
    }
    return true;
}

qsizetype DxfPreScan::incompleteCut(const QByteArray& text)
{
    const char* const data = text.constData();
    const char* const end = data + text.size();
    qsizetype lastStart = -1;
    for (const char* p = data; p < end;) {
        const char* codeEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!codeEnd)
            break;
        const char* valueBegin = codeEnd + 1;
        const char* nl = static_cast<const char*>(std::memchr(valueBegin, '\n', size_t(end - valueBegin)));
        const char* valueEnd = nl ? nl : end;
        if (codeEnd - p <= kMaxLineBytes && groupCode(p, codeEnd) == 0) {
            const char* b = valueBegin;
            const char* e = valueEnd;
            while (b < e && isBlank(*b))
                ++b;
            while (e > b && isBlank(e[-1]))
                --e;
            if (e - b == 3 && strncasecmp(b, "EOF", 3) == 0)
                return -1;
            lastStart = p - data;
        }
        p = nl ? nl + 1 : end;
    }
    return lastStart < 0 ? 0 : lastStart;
}
