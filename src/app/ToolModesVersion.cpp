// "--ptnver": a pattern file rewritten at a chosen data version.
#include "app/ToolModes.h"

#include "patterns/Pattern.h"

#include <cstdio>

namespace ToolModes {

// Returns 0 once the output is written and 2 on each failure; the success messages go to stderr as
// well.
int patternVersion(const QString& versionText, const QString& input, const QString& output)
{
    constexpr int newest = Pattern::Data::RecordVersion;
    const int version = versionText.toInt();
    // Checked before the input is read, so a version out of range ends the call with the output
    // untouched.
    if (version < 0 || version > newest) {
        std::fprintf(stderr, "--ptnver: version must be 0 (natural) or 1..%d\n", newest);
        return 2;
    }
    Pattern pattern;
    if (!pattern.load(input, true)) {
        std::fprintf(stderr, "--ptnver: cannot read %s\n", input.toLocal8Bit().constData());
        return 2;
    }
    // Version 0 takes the save overload without a version and leaves the choice to the pattern; 1
    // up to newest is passed on as given.
    const bool saved = version == 0 ? pattern.save(output) : pattern.save(output, version);
    if (!saved) {
        std::fprintf(stderr, "--ptnver: cannot write %s\n", output.toLocal8Bit().constData());
        return 2;
    }
    if (version == 0)
        std::fprintf(stderr, "--ptnver: wrote %s at its natural version\n", output.toLocal8Bit().constData());
    else
        std::fprintf(stderr, "--ptnver: wrote %s as pattern data version %d\n", output.toLocal8Bit().constData(),
                     version);
    return 0;
}

} // namespace ToolModes
