// The G-code reader's lower layer: the file through a fixed buffer, each line
// cut into a block of words and comment text, the modal words applied to the
// state, and the notes of the import summary.
#include "importers/GCodeParser.h"

#include "importers/GCodeNumbers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace {

// Reads of 1 MiB: fewer system calls than lines by far, and room for the
// longest line parsed.
constexpr size_t kBufferBytes = 1 << 20;
static_assert(kBufferBytes > size_t(GCodeParser::MaxLineBytes) + 1);

inline bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void GCodeParser::Block::clear()
{
    letterCount = 0;
    letterMask = 0;
    gCodes.clear();
    mCodes.clear();
    if (!comment.isEmpty())
        comment.resize(0); // keeps the capacity for the next comment
}

GCodeParser::GCodeParser() : m_levelCounts(MaxLevels), m_stepXCounts(MaxSteps), m_stepYCounts(MaxSteps) {}

GCodeParser::~GCodeParser() = default;

bool GCodeParser::open(const QString& path, QString* error)
{
    close();
    auto file = std::make_unique<QFile>(path);
    // Unbuffered: the reader has its own buffer, and no line-end translation.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QCoreApplication::translate("GCodeParser", "Could not open %1")
                         .arg(QFileInfo(path).fileName());
        return false;
    }
    m_file = std::move(file);
    m_fileSize = std::max<int64_t>(1, m_file->size());
    if (!m_buffer)
        m_buffer.reset(new char[kBufferBytes + 1]);
    m_buffer[0] = '\n';
    m_begin = m_end = 0;
    m_bufferPos = 0;
    m_eof = false;
    m_skipping = false;
    return true;
}

void GCodeParser::close()
{
    m_file.reset();
    // The read buffer stays for the next pass (the parser's one fixed cost);
    // the copy of a cut line goes.
    std::vector<char>().swap(m_cutLine);
    m_begin = m_end = 0;
}

int GCodeParser::_percent() const
{
    const int64_t position = m_bufferPos + int64_t(m_begin);
    return int(std::min<int64_t>(100, position * 100 / m_fileSize));
}

bool GCodeParser::_fill()
{
    if (m_eof)
        return false;
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_bufferPos += int64_t(m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    const qint64 n = m_file->read(m_buffer.get() + m_end, qint64(kBufferBytes - m_end));
    if (n > 0)
        m_end += size_t(n);
    m_buffer[m_end] = '\n';
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    return true;
}

bool GCodeParser::_nextLine(const char** begin, const char** end, bool* overlong)
{
    *overlong = false;
    // The rest of an overlong line is skipped to its line end; none of it
    // is read as lines of its own.
    while (m_skipping) {
        const char* from = m_buffer.get() + m_begin;
        const void* nl = std::memchr(from, '\n', m_end - m_begin);
        if (nl) {
            m_begin = size_t(static_cast<const char*>(nl) - m_buffer.get()) + 1;
            m_skipping = false;
        } else {
            m_begin = m_end;
            if (!_fill())
                return false;
        }
    }
    // The limit counts a line without its line end ("\n" or "\r\n").
    const auto longerThanLimit = [](const char* from, const char* to) {
        size_t n = size_t(to - from);
        if (n > 0 && to[-1] == '\r')
            --n;
        return n > size_t(MaxLineBytes);
    };
    // The first MaxLineBytes of a longer line, with a line end after them.
    const auto cut = [this, begin, end, overlong](const char* from) {
        m_cutLine.assign(from, from + MaxLineBytes);
        m_cutLine.push_back('\n');
        *begin = m_cutLine.data();
        *end = m_cutLine.data() + MaxLineBytes;
        *overlong = true;
    };
    size_t searched = 0; // bytes already searched for the line end
    for (;;) {
        const char* from = m_buffer.get() + m_begin;
        const size_t have = m_end - m_begin;
        if (const void* nl = std::memchr(from + searched, '\n', have - searched)) {
            const char* stop = static_cast<const char*>(nl);
            *begin = from;
            *end = stop + 1;
            if (longerThanLimit(from, stop))
                cut(from);
            m_begin = size_t(stop + 1 - m_buffer.get());
            return true;
        }
        if (have >= size_t(MaxLineBytes) + 2) {
            cut(from);
            m_begin += size_t(MaxLineBytes);
            m_skipping = true;
            return true;
        }
        searched = have;
        if (!_fill()) {
            if (have == 0)
                return false;
            from = m_buffer.get() + m_begin;
            *begin = from;
            *end = m_buffer.get() + m_end;
            if (longerThanLimit(from, *end))
                cut(from);
            m_begin = m_end;
            return true;
        }
    }
}

bool GCodeParser::readBlock(Block& block, int64_t& lineNumber)
{
    block.clear();
    if (!m_file)
        return false;
    const char* begin = m_buffer.get() + m_begin;
    const char* end = nullptr;
    bool overlong = false;
    // Most lines lie whole in the buffer, well within the limit.
    const void* nl = m_skipping ? nullptr : std::memchr(begin, '\n', m_end - m_begin);
    if (nl && static_cast<const char*>(nl) - begin <= MaxLineBytes) {
        end = static_cast<const char*>(nl);
        m_begin = size_t(end + 1 - m_buffer.get());
    } else {
        if (!_nextLine(&begin, &end, &overlong))
            return false;
        if (!overlong && end > begin && end[-1] == '\n')
            --end;
    }
    ++lineNumber;
    if (m_collecting)
        ++m_stats.lines;
    if (overlong && _noting())
        warn(QCoreApplication::translate("GCodeParser", "line too long; the rest was ignored"), lineNumber);
    // The line end is no part of the line's text.
    if (!overlong && end > begin && end[-1] == '\r')
        --end;
    _parseLine(begin, end, block, lineNumber);
    return true;
}

void GCodeParser::_parseLine(const char* line, const char* lineEnd, Block& block, int64_t lineNumber)
{
    const auto* p = reinterpret_cast<const unsigned char*>(line);
    const auto* e = reinterpret_cast<const unsigned char*>(lineEnd);
    // Every line has a byte after it that is no blank, digit, point or sign.
    while (isBlank(*p))
        ++p;
    if (p == e || *p == '#' || *p == '%')
        return;
    if (*p == 'O' || *p == 'o') {
        if (_noting())
            warn(QCoreApplication::translate("GCodeParser", "subroutines and O-codes are ignored"),
                 lineNumber);
        return;
    }
    // Bytes are characters of the same code (Latin-1): a UTF-8 degree sign
    // arrives as two characters.
    const auto appendComment = [&block](const unsigned char* from, const unsigned char* to) {
        const qsizetype room = MaxCommentChars - block.comment.size();
        if (room <= 0)
            return;
        block.comment.append(QLatin1StringView(reinterpret_cast<const char*>(from),
                                               std::min<qsizetype>(room, qsizetype(to - from))));
    };
    const auto appendSpace = [&block]() {
        if (!block.comment.isEmpty() && block.comment.size() < MaxCommentChars)
            block.comment.append(QLatin1Char(' '));
    };
    while (p < e) {
        const unsigned char c = *p;
        if (unsigned((c | 0x20) - 'a') < 26) {
            const char letter = char(c & ~0x20);
            ++p;
            while (isBlank(*p))
                ++p;
            double v = 0;
            const auto* q = reinterpret_cast<const unsigned char*>(
                GCodeNumbers::scan(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(e), &v));
            if (q == p)
                continue; // a letter with no number is dropped
            p = q;
            if (letter == 'G') {
                block.gCodes.push_back(v);
            } else if (letter == 'M') {
                int32_t m = 0;
                if (GCodeNumbers::roundToInt32(v, &m))
                    block.mCodes.push_back(m); // beyond 32 bits no M code means anything
            } else {
                const uint32_t bit = 1u << (letter - 'A');
                if (!(block.letterMask & bit)) {
                    block.letterMask |= bit;
                    block.letterOrder[size_t(block.letterCount++)] = letter;
                }
                block.words[size_t(letter - 'A')] = v;
            }
        } else if (c == '(') {
            appendSpace();
            ++p;
            const auto* close = static_cast<const unsigned char*>(std::memchr(p, ')', size_t(e - p)));
            const unsigned char* stop = close ? close : e;
            appendComment(p, stop);
            p = close ? close + 1 : e;
        } else if (c == ';') {
            ++p;
            while (isBlank(*p))
                ++p;
            appendSpace();
            const unsigned char* stop = p;
            while (stop < e && *stop != '\r' && *stop != '\n')
                ++stop;
            appendComment(p, stop);
            break;
        } else {
            ++p; // blanks, digits without a letter, '/', '*', '=' and the like
        }
    }
    if (!block.comment.isEmpty() && !block.hasAnyWord()) {
        m_pendingComment = block.comment.trimmed();
        ++m_pendingGeneration;
        if (m_collecting)
            _noteNamedTools(m_pendingComment);
    }
}

void GCodeParser::warn(const QString& text, int64_t line)
{
    if (!m_collecting || m_stats.notes.size() >= MaxNotes)
        return;
    const QString note =
        line >= 1 ? QCoreApplication::translate("GCodeParser", "line %1: %2").arg(line).arg(text) : text;
    if (!m_stats.notes.contains(note))
        m_stats.notes.append(note);
}

void GCodeParser::applyModal(const Block& block, State& state)
{
    for (const double g : block.gCodes) {
        // Checked in double: a G word may hold any number.
        const bool inRange = g >= 0 && g + 0.001 < 100;
        const int n = inRange ? int(g + 0.001) : -1;
        switch (n) {
        case 0:
        case 1:
        case 2:
        case 3:
            state.motion = n;
            state.drilling = false;
            break;
        case 17:
        case 18:
        case 19: state.plane = n; break;
        case 20:
            state.unitScale = 1.0;
            if (m_collecting)
                m_stats.sawInches = true;
            break;
        case 21:
            state.unitScale = 1.0 / 25.4;
            if (m_collecting)
                m_stats.sawMillimeters = true;
            break;
        case 90:
            if (std::abs(g - 90.1) < 0.001)
                state.arcCentersAbsolute = true;
            else
                state.absolute = true;
            break;
        case 91:
            if (std::abs(g - 91.1) < 0.001)
                state.arcCentersAbsolute = false;
            else
                state.absolute = false;
            break;
        case 81:
        case 82:
        case 83:
            if (_noting())
                warn(QCoreApplication::translate("GCodeParser",
                                                 "drilling cycles (G81-G83) are imported as plunges"),
                     0);
            if (!state.drilling)
                state.cycleZSet = false; // a new cycle: its first Z names the hole bottom
            state.drilling = true;
            break;
        case 80: state.drilling = false; break;
        case 4:
        case 28:
        case 30:
        case 40:
        case 41:
        case 42:
        case 43:
        case 49:
        case 53:
        case 54:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
        case 61:
        case 64:
        case 98:
        case 99: break;
        case 92:
            if (std::abs(g - 92) < 0.001)
                break;
            [[fallthrough]];
        default:
            if (_noting() && g != m_lastIgnoredG) {
                m_lastIgnoredG = g;
                warn(QCoreApplication::translate("GCodeParser", "G%1 ignored")
                         .arg(QString::number(g, 'g', QLocale::FloatingPointShortest)),
                     0);
            }
            break;
        }
    }
    for (const int32_t m : block.mCodes) {
        if (m == 3 || m == 4)
            state.spindleOn = true;
        else if (m == 5)
            state.spindleOn = false;
    }
    if (block.has('F'))
        state.feed = block.word('F') * state.unitScale;
    if (block.has('S')) {
        const double s = block.word('S');
        state.spindle = s;
        if (m_collecting) {
            m_stats.minSpindle = std::min(m_stats.minSpindle, s);
            m_stats.maxSpindle = std::max(m_stats.maxSpindle, s);
        }
    }
}
