// The drag payload of a pattern within the program: one pattern record under
// the pattern MIME type.
#pragma once

#include <QMimeData>

class Pattern;
class QWidget;

class PatternDrag : public QMimeData {
    Q_OBJECT
public:
    static const char* mimeType() { return "application/vnd.tykworks.pat"; }

    // The source widget and the name are accepted for the drag's owner and
    // not used. A pattern that cannot be written gives data without a format.
    PatternDrag(const Pattern& pattern, QWidget* dragSource = nullptr, const char* name = nullptr);

    static bool canDecode(const QMimeData* data);
    // Reads the payload into out; false, with out unchanged, when it holds no
    // pattern with a relief.
    static bool decode(const QMimeData* data, Pattern* out);
};
