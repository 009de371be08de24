// The identity of a row in the program's tree lists: a group (a library's
// number, or its complement for patterns) and a key within it.
#pragma once

#include <QtGlobal>

#include <compare>

class ListId {
public:
    constexpr ListId() = default;
    constexpr ListId(qint32 group, qint32 key) : group(group), key(key) {}

    // Ordered by group, then key: the order of every map keyed by ids.
    friend constexpr auto operator<=>(const ListId&, const ListId&) = default;
    friend constexpr bool operator==(const ListId&, const ListId&) = default;

    bool isNull() const { return *this == null; }

    // No row.
    static const ListId null;

    qint32 group = -999999999;
    qint32 key = -999999999;
};

inline constexpr ListId ListId::null{-999999999, -999999999};
