// Reading the manifest's members: through a JSON document, or in one pass over
// the text for the plain manifests a catalogue scan meets by the hundred,
// where building the document costs more than opening the file.
#include "templates/ManifestFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUtf8StringView>

#include <charconv>
#include <system_error>

namespace {

using ManifestKey = QLatin1StringView;

// A key's position in its table is the index its value is stored under, in both readers.
// Reordering a table moves values to other slots of ManifestFields.
constexpr ManifestKey manifestTextKeys[ManifestFields::TextCount] = {
    ManifestKey("name"), ManifestKey("category"), ManifestKey("description"), ManifestKey("machineTarget"),
    ManifestKey("generator")};
constexpr ManifestKey manifestListKeys[ManifestFields::ListCount] = {ManifestKey("tags"), ManifestKey("bits")};
constexpr ManifestKey manifestSizeKeys[ManifestFields::SizeCount] = {ManifestKey("length"), ManifestKey("width"),
                                                                     ManifestKey("thickness")};
// The readers deduce one N from this table and from the array they fill, so a table of another
// length than f.seconds does not compile.
constexpr ManifestKey manifestSecondsKeys[4] = {ManifestKey("draft"), ManifestKey("normal"), ManifestKey("best"),
                                                ManifestKey("optimal")};

template <size_t N> int manifestKeyIndex(const ManifestKey (&keys)[N], QByteArrayView key)
{
    for (size_t i = 0; i < N; ++i)
        if (key == QByteArrayView(keys[i].data(), keys[i].size()))
            return int(i);
    return -1;
}

// The same search for the document's keys; both overloads must give the same index for the two
// readers to agree.
template <size_t N> int manifestKeyIndex(const ManifestKey (&keys)[N], const QString& key)
{
    for (size_t i = 0; i < N; ++i)
        if (key == keys[i])
            return int(i);
    return -1;
}

// A value that is no array yields an empty one and adds nothing. Elements other than strings are
// passed over and do not count towards the limit.
void appendDocumentStrings(const QJsonValue& value, QStringList& list)
{
    for (const QJsonValue& element : value.toArray()) {
        if (list.size() >= ManifestFields::MaxListEntries)
            break;
        if (element.isString())
            list << element.toString();
    }
}

// Overwrites all N numbers: a missing key or a value of another type ends up as nullopt, not as 0.
// Negative numbers and exponents are accepted here, while the plain reader declines them.
template <size_t N>
void readDocumentNumbers(const QJsonValue& value, const ManifestKey (&keys)[N], std::optional<double> (&numbers)[N])
{
    const QJsonObject o = value.toObject();
    for (size_t i = 0; i < N; ++i) {
        const QJsonValue v = o.value(keys[i]);
        numbers[i] = v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
    }
}

// A strict reader of JSON that declines (false) whatever it cannot read
// exactly as QJsonDocument does; it never reads more than it was given.
class PlainManifestReader {
public:
    // Keeps pointers into the caller's text and no copy, so the text must outlive the reader. The
    // position is not rewound, which makes a reader good for one manifest.
    explicit PlainManifestReader(QByteArrayView text) : at(text.data()), end(text.data() + text.size()) {}

    bool readManifest(ManifestFields& f);

private:
    // Deep enough for any manifest; deeper text goes through the document.
    static constexpr int MaxDepth = 32;
    // Numbers up to this length without an exponent can neither overflow nor
    // underflow, so that they convert as the document converts them.
    static constexpr qsizetype MaxNumberChars = 32;

    // Moves forward only. Once a value has been declined it stays where the reading stopped, so a
    // false must be passed all the way up and not answered with another attempt.
    const char* at;
    const char* const end;
    // Counts the objects and arrays now open. A declined value leaves it raised, which does not
    // matter because the whole read ends there.
    int depth = 0;
    // A string's bytes once its escapes are undone; the view string() gives
    // points here until the next string is read.
    QByteArray decoded;

    void space()
    {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
    }
    // Looks without consuming, but does skip white space first: afterwards `at` stands on the next
    // significant character whatever the answer, and skipValue relies on that.
    bool next(char c)
    {
        space();
        return at < end && *at == c;
    }
    bool take(char c)
    {
        if (!next(c))
            return false;
        ++at;
        return true;
    }
    bool literal(QByteArrayView word);
    bool string(QByteArrayView& bytes);
    bool number(double& value);
    bool skipValue();
    bool text(QString& out);
    bool strings(QStringList& list);
    template <size_t N> bool numbers(const ManifestKey (&keys)[N], std::optional<double> (&values)[N]);
    // member(key) reads the member's value; it must look at the key first,
    // since the value's own strings may replace the key's bytes.
    template <typename Member> bool object(Member member);
    template <typename Element> bool array(Element element);
};

bool PlainManifestReader::literal(QByteArrayView word)
{
    // The length is compared first so that the view never reaches past the end. What follows the
    // word is left to the caller: "truex" passes here and fails at the x, where a comma or closing
    // bracket is expected.
    if (end - at < word.size() || QByteArrayView(at, word.size()) != word)
        return false;
    at += word.size();
    return true;
}

// Without escapes the result is a view straight into the input and nothing is copied. The first
// backslash switches to building the bytes in `decoded`. `wide` notes any raw byte of 0x80 or
// more, so plain ASCII skips the UTF-8 check at the end.
bool PlainManifestReader::string(QByteArrayView& bytes)
{
    if (!take('"'))
        return false;
    const char* const start = at;
    bool wide = false;
    while (at < end && *at != '"' && *at != '\\') {
        const auto c = static_cast<unsigned char>(*at);
        if (c < 0x20)
            return false;
        wide = wide || c >= 0x80;
        ++at;
    }
    if (at >= end)
        return false;
    if (*at == '"') {
        bytes = QByteArrayView(start, at - start);
        ++at;
    } else {
        // Takes over what was read before the backslash; `at` still stands on the backslash, so
        // the loop handles it as its first character.
        decoded = QByteArray(start, at - start);
        for (;;) {
            if (at >= end)
                return false;
            const auto c = static_cast<unsigned char>(*at++);
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                wide = wide || c >= 0x80;
                decoded.append(char(c));
                continue;
            }
            if (at >= end)
                return false;
            switch (*at++) {
            case '"': decoded.append('"'); break;
            case '\\': decoded.append('\\'); break;
            case '/': decoded.append('/'); break;
            case 'b': decoded.append('\b'); break;
            case 'f': decoded.append('\f'); break;
            case 'n': decoded.append('\n'); break;
            case 'r': decoded.append('\r'); break;
            case 't': decoded.append('\t'); break;
            case 'u': {
                if (end - at < 4)
                    return false;
                unsigned u = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = *at++;
                    const int digit = h >= '0' && h <= '9'   ? h - '0'
                                      : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                      : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                             : -1;
                    if (digit < 0)
                        return false;
                    u = u << 4 | unsigned(digit);
                }
                // Surrogates come in pairs, or alone in text from elsewhere:
                // the document decides what those become.
                if (u >= 0xD800 && u < 0xE000)
                    return false;
                if (u < 0x80) {
                    decoded.append(char(u));
                } else if (u < 0x800) {
                    decoded.append(char(0xC0 | u >> 6));
                    decoded.append(char(0x80 | (u & 0x3F)));
                } else {
                    decoded.append(char(0xE0 | u >> 12));
                    decoded.append(char(0x80 | (u >> 6 & 0x3F)));
                    decoded.append(char(0x80 | (u & 0x3F)));
                }
                break;
            }
            default: return false;
            }
        }
        bytes = decoded;
    }
    return !wide || QUtf8StringView(bytes).isValidUtf8();
}

// Reads an unsigned decimal. A minus sign is no digit, so a negative number anywhere in the text
// sends the whole manifest to the document.
bool PlainManifestReader::number(double& value)
{
    const auto digit = [this] { return at < end && *at >= '0' && *at <= '9'; };
    const char* const start = at;
    if (at < end && *at == '0') {
        ++at;
    } else {
        if (!digit())
            return false;
        while (digit())
            ++at;
    }
    if (at < end && *at == '.') {
        ++at;
        if (!digit())
            return false;
        while (digit())
            ++at;
    }
    // "01" is no JSON number; an exponent goes through the document.
    if (digit() || (at < end && (*at == 'e' || *at == 'E')) || at - start > MaxNumberChars)
        return false;
    // Up to 15 digits make an exact double, and so does ten to the power of
    // up to 22: one division of the two is the correctly rounded value, as
    // the full conversion gives it.
    quint64 digits = 0;
    // `count` starts at the first digit that is not zero, `decimals` at the point. "0.75" gives
    // digits 75, count 2 and decimals 2, hence 75 / 100; "0.005" gives count 1 and decimals 3.
    int count = 0, decimals = 0;
    bool point = false;
    for (const char* c = start; c < at; ++c) {
        if (*c == '.') {
            point = true;
            continue;
        }
        // May wrap for 20 digits or more, but count is then past 15 and `digits` is not used.
        digits = digits * 10 + quint64(*c - '0');
        count += digits != 0;
        decimals += point;
    }
    if (count <= 15 && decimals <= 22) {
        static constexpr double powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        value = double(digits) / powers[decimals];
        return true;
    }
    // Reached with 16 or more significant digits or more than 22 decimals. from_chars ignores the
    // locale, and the conversion must use up the whole number to count.
    const std::from_chars_result r = std::from_chars(start, at, value);
    return r.ec == std::errc() && r.ptr == at;
}

// Checks the syntax of a value nobody wants, because a fault inside an unknown member must still
// decline the manifest. Nested values recurse through object() and array(), whose depth limit
// bounds the stack.
bool PlainManifestReader::skipValue()
{
    if (next('"')) {
        QByteArrayView bytes;
        return string(bytes);
    }
    if (at >= end)
        return false;
    switch (*at) {
    case '{': return object([this](QByteArrayView) { return skipValue(); });
    case '[': return array([this] { return skipValue(); });
    case 't': return literal("true");
    case 'f': return literal("false");
    case 'n': return literal("null");
    default: {
        double value;
        return number(value);
    }
    }
}

// A value of another type is read past and leaves a null text, which matches readDocument.
bool PlainManifestReader::text(QString& out)
{
    out = QString();
    if (!next('"'))
        return skipValue();
    QByteArrayView bytes;
    if (!string(bytes))
        return false;
    out = QString::fromUtf8(bytes);
    return true;
}

// A value that is no array leaves the list as it is, and elements other than strings are passed
// over.
bool PlainManifestReader::strings(QStringList& list)
{
    if (!next('['))
        return skipValue();
    return array([&] {
        if (!next('"'))
            return skipValue();
        QByteArrayView bytes;
        if (!string(bytes))
            return false;
        // Strings beyond the limit are still parsed and then dropped: the reader has to get past
        // them to the rest of the manifest.
        if (list.size() < ManifestFields::MaxListEntries)
            list << QString::fromUtf8(bytes);
        return true;
    });
}

template <size_t N> bool PlainManifestReader::numbers(const ManifestKey (&keys)[N], std::optional<double> (&values)[N])
{
    // Cleared before the type is looked at, so that a "size" that is no object leaves no numbers
    // behind.
    for (std::optional<double>& v : values)
        v.reset();
    if (!next('{'))
        return skipValue();
    unsigned seen = 0;
    return object([&](QByteArrayView key) {
        const int i = manifestKeyIndex(keys, key);
        if (i < 0)
            return skipValue();
        // The shift binds tighter than the &, so this tests bit i. A repeated key declines the
        // text instead of choosing between its two values.
        if (seen & 1u << i)
            return false;
        seen |= 1u << i;
        space();
        // Only a digit can start a number this reader takes. A string, null or nested value is
        // skipped and leaves nullopt; a minus sign makes skipValue decline.
        if (at < end && *at >= '0' && *at <= '9') {
            double value;
            if (!number(value))
                return false;
            values[i] = value;
            return true;
        }
        return skipValue();
    });
}

template <typename Member> bool PlainManifestReader::object(Member member)
{
    // The order matters: depth rises only once the bracket has been taken. The 33rd level of
    // nesting is declined.
    if (!take('{') || ++depth > MaxDepth)
        return false;
    if (!take('}')) {
        // A comma commits to another member: after the comma in {"a":1,} string() finds no quote
        // and declines, so trailing commas do not pass.
        do {
            QByteArrayView key;
            if (!string(key) || !take(':') || !member(key))
                return false;
        } while (take(','));
        if (!take('}'))
            return false;
    }
    --depth;
    return true;
}

// Works as object() does, without keys. In [1,] the element reader meets the bracket where a value
// should start and declines.
template <typename Element> bool PlainManifestReader::array(Element element)
{
    if (!take('[') || ++depth > MaxDepth)
        return false;
    if (!take(']')) {
        do {
            if (!element())
                return false;
        } while (take(','));
        if (!take(']'))
            return false;
    }
    --depth;
    return true;
}

bool PlainManifestReader::readManifest(ManifestFields& f)
{
    // The members the catalogue reads, each at most once: a repeated one is
    // left to the document's rule.
    enum : unsigned { SizeBit = 1u << 7, SecondsBit = 1u << 8 };
    // One bit per member: the five texts take bits 0 to 4 and the two lists 5 and 6, just below
    // SizeBit. Another text or list key needs SizeBit and SecondsBit moved up, or two members
    // would share a bit.
    unsigned seen = 0;
    if (!next('{'))
        return false;
    const bool read = object([&](QByteArrayView key) {
        // Marks the member and tells whether this was its first time. It stands left of the && so
        // that a repeated member is declined before its value can overwrite the first.
        const auto once = [&seen](unsigned bit) {
            const bool first = !(seen & bit);
            seen |= bit;
            return first;
        };
        if (const int i = manifestKeyIndex(manifestTextKeys, key); i >= 0)
            return once(1u << i) && text(f.texts[i]);
        if (const int i = manifestKeyIndex(manifestListKeys, key); i >= 0)
            return once(1u << (ManifestFields::TextCount + i)) && strings(f.lists[i]);
        if (key == QByteArrayView("size", 4))
            return once(SizeBit) && numbers(manifestSizeKeys, f.sizes);
        if (key == QByteArrayView("carveSeconds", 12))
            return once(SecondsBit) && numbers(manifestSecondsKeys, f.seconds);
        return skipValue();
    });
    // White space may follow the closing brace; anything else means the text is more than one
    // object and is declined.
    space();
    return read && at == end;
}

} // namespace

// Fills a local copy and moves it out at the end, so that on failure `out` keeps what it had. A
// document whose top level is an array fails as well.
bool ManifestFields::readDocument(const QByteArray& json, ManifestFields& out)
{
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    ManifestFields f;
    // One walk over the members (in key order) instead of a search per key.
    const QJsonObject o = doc.object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const QString key = it.key();
        const QJsonValue v = it.value();
        if (const int i = manifestKeyIndex(manifestTextKeys, key); i >= 0)
            f.texts[i] = v.isString() ? v.toString() : QString();
        else if (const int i = manifestKeyIndex(manifestListKeys, key); i >= 0)
            appendDocumentStrings(v, f.lists[i]);
        else if (key == QLatin1String("size"))
            readDocumentNumbers(v, manifestSizeKeys, f.sizes);
        else if (key == QLatin1String("carveSeconds"))
            readDocumentNumbers(v, manifestSecondsKeys, f.seconds);
    }
    out = std::move(f);
    return true;
}

// False means declined, not necessarily malformed: an exponent or a surrogate escape is enough,
// and readDocument may still read the same text. Fields filled before the reader gave up are
// dropped with the local copy, leaving `out` untouched. The strings are copies, so the result does
// not depend on `json` staying alive.
bool ManifestFields::readPlain(QByteArrayView json, ManifestFields& out)
{
    ManifestFields f;
    PlainManifestReader reader(json);
    if (!reader.readManifest(f))
        return false;
    out = std::move(f);
    return true;
}
