#include "web/dialogs/SearchReplyReader.h"

#include <QByteArrayView>

#include <rapidjson/reader.h>

#include <cstring>

namespace {

// Where a value goes, from the container it is in and the key before it.
enum Target { Document, SearchList, ListEntry, Id, Kind, Title, Ignored };

class Handler {
public:
    explicit Handler(const std::function<void(SearchReplyReader::Item&)>& found) : m_found(found) {}

    bool Null() { return scalar(); }
    bool Bool(bool) { return scalar(); }
    bool Int(int value) { return integer(value); }
    bool Uint(unsigned value) { return integer(qint64(value)); }
    bool Int64(int64_t value) { return integer(value); }
    bool Uint64(uint64_t value) { return integer(value > uint64_t(INT64_MAX) ? -1 : qint64(value)); }
    // A fraction, an exponent or an integer past 64 bits: how it rounds is
    // the parsed reading's.
    bool Double(double) { return false; }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        switch (target()) {
        case Kind:
            m_item.kind = kindOf(text, length);
            return true;
        case Title:
            if (halfSurrogate(text, length))
                return false;
            m_item.title = QString::fromUtf8(text, qsizetype(length));
            return true;
        case Id:
        case Document:
            return false;
        default:
            return true;
        }
    }
    bool StartObject() { return open(true); }
    bool StartArray() { return open(false); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_slot = Ignored;
        if (m_skipFrom != 0)
            return true;
        if (m_place == InRoot) {
            if (same(text, length, "search")) {
                if (m_searchSeen)
                    return false;
                m_searchSeen = true;
                m_slot = SearchList;
            }
            return true;
        }
        // In an item: each of its fields once.
        int bit = 0;
        Target slot = Ignored;
        if (same(text, length, "id"))
            bit = 1, slot = Id;
        else if (same(text, length, "kind"))
            bit = 2, slot = Kind;
        else if (same(text, length, "title"))
            bit = 4, slot = Title;
        if (bit == 0)
            return true;
        if (m_fields & bit)
            return false;
        m_fields |= bit;
        m_slot = slot;
        return true;
    }

private:
    enum Place { Outside, InRoot, InList, InItem };

    template <size_t N> static bool same(const char* text, rapidjson::SizeType length, const char (&name)[N])
    {
        return length == N - 1 && std::memcmp(text, name, N - 1) == 0;
    }

    static PatternQuorrel::ItemEnum kindOf(const char* text, rapidjson::SizeType length)
    {
        if (same(text, length, "Pattern"))
            return PatternQuorrel::Pattern;
        if (same(text, length, "Library"))
            return PatternQuorrel::Library;
        return PatternQuorrel::Project;
    }

    // A "\uDC00" escape alone comes out as the three bytes of a surrogate,
    // which is no UTF-8; the parsed reading keeps that half as it is.
    static bool halfSurrogate(const char* text, rapidjson::SizeType length)
    {
        for (rapidjson::SizeType i = 0; i + 1 < length; ++i)
            if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0)
                return true;
        return false;
    }

    Target target() const
    {
        if (m_skipFrom != 0)
            return Ignored;
        switch (m_place) {
        case Outside: return Document;
        case InList: return ListEntry;
        default: return m_slot;
        }
    }

    bool scalar()
    {
        switch (target()) {
        case Document:
        case Id:
        case Kind:
        case Title:
            return false;
        default:
            // A "search" that is no list finds nothing; an entry that is no
            // object is passed over, as the parsed reading does.
            return true;
        }
    }

    bool integer(qint64 value)
    {
        if (target() != Id)
            return scalar();
        // Ids are positive 32-bit numbers; anything else is no id.
        m_item.id = value >= 0 && value <= 2147483647 ? int(value) : 0;
        return true;
    }

    bool open(bool object)
    {
        const Target where = target();
        if (++m_depth > SearchReplyReader::MaxDepth)
            return false;
        switch (where) {
        case Document:
            if (!object)
                return false;
            m_place = InRoot;
            return true;
        case SearchList:
            if (object)
                break;
            m_place = InList;
            return true;
        case ListEntry:
            if (!object)
                break;
            m_place = InItem;
            m_item = SearchReplyReader::Item();
            m_fields = 0;
            m_slot = Ignored;
            return true;
        case Id:
        case Kind:
        case Title:
            return false;
        case Ignored:
            if (m_skipFrom != 0)
                return true;
            break;
        }
        m_skipFrom = m_depth;
        return true;
    }

    bool close()
    {
        if (m_skipFrom != 0) {
            if (m_depth == m_skipFrom)
                m_skipFrom = 0;
            --m_depth;
            return true;
        }
        --m_depth;
        switch (m_place) {
        case InItem:
            m_found(m_item);
            m_place = InList;
            break;
        case InList:
            m_place = InRoot;
            m_slot = Ignored;
            break;
        default:
            m_place = Outside;
            break;
        }
        return true;
    }

    const std::function<void(SearchReplyReader::Item&)>& m_found;
    SearchReplyReader::Item m_item;
    Place m_place = Outside;
    Target m_slot = Ignored;
    int m_depth = 0;
    // The depth of the outermost container being passed over, 0 when none.
    int m_skipFrom = 0;
    int m_fields = 0;
    bool m_searchSeen = false;
};

} // namespace

bool SearchReplyReader::read(const QByteArray& body, const std::function<void(Item&)>& found)
{
    // The stream reads a zero byte as the end of the input (the body ends in
    // one): one inside the body is left to the parsed reading, which refuses
    // it. The encoding is checked here, for the whole body at once, so that
    // the reader need not check it character by character.
    if (std::memchr(body.constData(), '\0', size_t(body.size())) != nullptr || !QByteArrayView(body).isValidUtf8())
        return false;
    Handler handler(found);
    // Texts are decoded where they stand, in a copy of the body.
    QByteArray text(body.constData(), body.size());
    rapidjson::InsituStringStream stream(text.data());
    rapidjson::Reader reader;
    // Recursive: the handler ends the reading past MaxDepth.
    return !reader.Parse<rapidjson::kParseInsituFlag>(stream, handler).IsError();
}
