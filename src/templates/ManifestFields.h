// The members of a template manifest the catalogue reads, as the JSON text
// holds them before any cleaning, from either of two readers that give the
// same fields for the same text.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

struct ManifestFields {
    enum Text { Name, Category, Description, MachineTarget, Generator, TextCount };
    enum List { Tags, Bits, ListCount };
    enum Size { Length, Width, Thickness, SizeCount };

    // No catalogue list takes more entries than this, whatever it held before.
    static constexpr qsizetype MaxListEntries = 100;

    // Null when the member is missing or is no string.
    QString texts[TextCount];
    // The array's strings in order, at most MaxListEntries of them; the
    // elements that are no strings are left out.
    QStringList lists[ListCount];
    // The members of "size" (length, width, thickness) and of "carveSeconds"
    // (draft, normal, best, optimal) that are numbers.
    std::optional<double> sizes[SizeCount];
    std::optional<double> seconds[4];

    // Through a parsed JSON document: any text. False when it is no JSON
    // object; `out` is then untouched.
    static bool readDocument(const QByteArray& json, ManifestFields& out);
    // In one pass over the text, with no document built: the manifests this
    // program writes, and plain JSON like them. False, with `out` untouched,
    // for anything it does not read exactly as readDocument does (malformed
    // text, a member given twice, escapes of surrogates, numbers with a sign
    // or an exponent or of more than 32 characters, deep nesting); the caller
    // then reads the text through the document.
    static bool readPlain(QByteArrayView json, ManifestFields& out);
};
