/*
 * Holds the program's numbered message texts and fills their placeholders with caller values. At
 * start-up buildTable spreads the literal rows over a list of Count slots, so an id is also an
 * index and lookups need no search. title and text read a slot directly; buildMessage also splits
 * its argument string and copies the template, replacing placeholders on the way. joinArgs and
 * splitArgs share one escape rule, a backslash before a colon, and have to be changed together.
 * After start-up the list is only read.
 */
#include "core/MessageCatalogue.h"

#include <QList>

namespace {

// Holds plain pointers to literals, so the array itself needs no construction at run time;
// buildTable makes the QStrings. The id is written out in each row because the numbering has gaps
// (9 and 16, for instance), so a row's position does not give its id.
struct Row {
    // Used unchecked as an index into the list of Count slots, so it has to lie in 0 to 96; a row
    // with id 97 needs Count raised first. If two rows shared an id, the later one would replace
    // the earlier.
    int id;
    const char* title;
    // Read as UTF-8. A placeholder is a percent sign and a single digit from 1 to 9, so a letter
    // may follow it directly, as in the "%3Carve" of row 96.
    const char* text;
};

// clang-format off
const Row kRows[] = {
        {0, "Install Error", "Files required for the Hobbelstane Plankwise have been moved or are missing.  Please re-install."},
        {1, "OpenGL Error", "The Hobbelstane Plankwise requires system support for OpenGL.  Please ensure that you have an OpenGL capable video card and have installed its latest drivers."},
        {2, "Font Not Found", "The font \"%1\" is missing.\nA similar substitution was made from the available fonts."},
        {3, "Font Not Vector", "The font \"%1\" is not a vector font.\nA similar substitution was made from the available fonts."},
        {4, "Duplicate Vertices", "There should be no more than one vertex at any location.  These shapes have two or more vertices in the same place, which leaves a segment with no length:\n\n%1\nThe shapes listed have been selected on the board.\n\nRemove Them deletes the extra points, and can be undone.  Leave Them keeps the shapes as they are, so the points can be edited by hand."},
        {5, "Too Wide to Flatten", "The width of the region being flattened exceeds the diameter of the board."},
        {6, "Maximum Depth Exceeded", "One or more carvings in this project are too deep to cut.  Please check your project before uploading it."},
        {7, "Board Too Thick To Cut", "This board is too thick for the machine to cut.  The cutting bit is limited to a one-inch depth."},
        {8, "Margin Warning", "The carvings in this project are arranged outside of the required board margins.  It will require scaling or use of a jig.\nSpecifically:\n\n%1"},
        {10, "Radius Too Large", "The board diameter required to fit this shape (%1 inches) is larger than is supported by the rotary jig (%2 inches).\n\nIf you choose to ignore this warning the pattern will be clipped.\n\nDo you wish to continue?"},
        {11, "Too Long", "The board length required to fit this shape (%1 inches) is larger than is supported by the rotary jig (%2 inches).  Can't continue."},
        {12, "Format Error", "The file you selected is not a recognized graphic format."},
        {13, "Constraint Error", "The constraint you entered could not be completed because it conflicts with another constraint."},
        {14, "Selection Warning", "Mirrored or slaved carvings may be copied to the clipboard only if their master carving is also selected."},
        {15, "Vector Group Error", "Shapes in Vector Group must be closed, and may not intersect."},
        {17, "Check for update failed", "Unable to connect to %1."},
        {18, "Install Update", "The installer for this update is not on this computer -- the download did not finish.\n\nPress Download on this row to fetch it again, then Install."},
        {20, "Recover Backups", "Backups Exist! Do you wish to recover or delete the last session?\n\nDeleting is permanent."},
        {21, "File Not Found", "No previous file exists."},
        {22, "Sample Error", "The requested sample is not in the samples directory."},
        {23, "Category Exists!", "The category already exists."},
        {24, "Format Error", "The file you selected is not a valid STL, 3MF or OBJ model."},
        {25, "Invalid fields", "Please fill out all highlighted fields."},
        {26, "Resume edit?", "A bit was being edited.  Would you like to resume editing or discard those edits?"},
        {27, "Resume edit?", "A bit was being edited.  Would you like to discard those edits?"},
        {28, "Delete Bit?", "Are you sure you want to delete this bit definition?"},
        {29, "Too Thick for Bit", "The board has one or more cut paths, drill holes, or pierced carvings that can not be achieved at this depth with the selected bit.\n\nThe problem areas have been highlighted."},
        {30, "Create Variable", "Do you wish to create a new variable named '%1'?"},
        {35, "Reset All Defaults", "This will close the software and reset all windows and toolbars to their original positions."},
        {36, "Custom Board", "This board was constructed using \"Import Tracing Image\" tool.  The width and height may not be changed."},
        {37, "Save Error", "Save Error: %1"},
        {39, "Save Error", "You did not enter a file name to save."},
        {40, "File Exists", "%1 already exists.  Do you want to replace it?"},
        {41, "Read Error", "%1: File is corrupted and cannot be read."},
        {43, "Read Error", "%1"},
        {46, "Hidden Carvings", "The following carvings are hidden, or have zero depth:\n\n%1"},
        {47, "Carvings Too Deep", "The following patterns or carvings are too deep to be carved:\n\n%1"},
        {48, "Carvings extend off the Board", "The following patterns or carvings extend outside of the Board edges:\n\n%1"},
        {49, "Conforming Vectors Can Not Be Carved", "The following conforming vectors are too deep, or exceed the capabilities of the bit:\n\n%1"},
        {50, "Project Error", "The project contains errors that need to be fixed before it can be compiled.  See log for details."},
        {51, "Project Error", "An unknown error (%1) occurred while compiling project. Cannot continue.  See log for details."},
        {52, "Project Blank", "It has been determined that the project being uploaded has no carvings.  Cannot continue."},
        {53, "Read Error", "The scan data is corrupted or in an unrecognized format."},
        {54, "Restart Plankwise", "Hardware acceleration settings will take effect after you quit and restart the Hobbelstane Plankwise software."},
        {55, "Critical!", "Browser reports error!"},
        {56, "Error", "The scan data does not contain a valid reference point."},
        {57, "Couldn't launch Fennimold", "Error: Pattern Fennimold seems to be installed, however, it failed to launch."},
        {58, "Already Open", "Error: The file you clicked is already being edited."},
        {59, "Too many instances", "The maximum allowed number of Fennimold instances has been reached."},
        {60, "Load Error", "%1 is corrupted or is not a recognized type."},
        {63, "Problem finding axle holes", "%1"},
        {64, "Are You Sure?", "This will remove all projects from the memory card.\n\nProceed?"},
        {65, "Are You Sure?", "This will remove all projects from the USB drive, including personal files not related to your Hobbelstane.\n\nAre you absolutely sure you want to format the drive?"},
        {66, "Format Failed", "Format failed.  Reinstall the memory card and try again."},
        {67, "File Error", "Error creating file: %1."},
        {68, "Device Ejected", "Safe to remove media."},
        {69, "Eject Failed", "Device eject failed!"},
        {70, "Media Removed", "Media was unexpectedly removed."},
        {71, "Overwrite file?", "Are you sure?"},
        {72, "Missing Dimension", "Please enter values for each board dimension."},
        {73, "Invalid Dimension", "Your requested dimensions are outside machine limits.  The maximum size is %1\" (%2 cm) long by %3\" (%4 cm) wide by %5\" (%6 cm) thick."},
        {74, "Invalid Dimension", "Your requested dimensions are below the minimum board size.  The minimum size is %1\" (%2 cm) long by %3\" (%4 cm) wide by %5\" (%6 cm) thick.  If you proceed with your dimensions, the piece will need to be secured in a jig."},
        {75, "Invalid Dimension", "Your requested dimensions are outside machine limits. The maximum length is %1\" (%2 cm) long by %3\" (%4 cm) diameter with partOff less than, or equal to the diameter."},
        {76, "Invalid Dimension", "Your requested dimensions are below the minimum board size. The minimum size is %1\" (%2 cm) long by %3\" (%4 cm) diameter with %5\" (%6 cm) part-off."},
        {79, "File Error", "Unable to open file."},
        {80, "Import DXF File Error", "%1"},
        {82, "Unassigned Items Warning", "Some items have not been assigned to boards.  If you finish importing, the unassigned items will not be imported."},
        {83, "Fennimold too old", "Your installed Fennimold (Version %1) is too old to work with Plankwise6. Please upgrade to the latest version"},
        {85, "Choose Machine Target", "Create board(s) for Tarvish or K/L/M machine?"},
        {86, "Write Error", "USB thumb drive is corrupted. Please use a different drive."},
        {87, "Firmware Updated", "Machine firmware %1 is now stored in the library. A machine gets it only when you update its firmware."},
        {88, "Plankwise Update Available", "A new Plankwise release is available"},
        {90, "GCode Not Available", "GCode output is not available for this project.  GCode can only be produced for Tarvish and Tarvish2 projects that are not rotary or 4th-axis carvings"},
        {91, "No Machines Found", "No machine definitions (.pp files) were found in the Hobbelstane library's machines folder or with the application"},
        {92, "Missing machine file", "Machine definitions file not found"},
        {93, "Invalid Machine File", "Machine definitions file has error(s)"},
        {94, "Not Carving Rasters!", "Rasters will not be carved in this project"},
        {95, "Delete everything selected?", "This will delete %1 items from the board.\n\nDelete them?"},
        {96, "This will take a very long time to carve", "The relief on this board makes the bit travel up and down %1 inches for every inch it moves across the board, changing direction %2 times an inch.  Most projects are under 0.4.  The up and down motion is the slowest thing the machine does, so a project like this can take many hours longer than its size suggests -- and it is also slow to compile.\n\n%3Carve it as it is, or go back and change it?"},
};
// clang-format on

QList<MessageCatalogue::Entry> buildTable()
{
    // Creates every slot up front with empty strings, so the rows can then be assigned by index in
    // any order.
    QList<MessageCatalogue::Entry> table(MessageCatalogue::Count);
    // Needed for ids without a row: their slots must still hold their own index to pass
    // checkTable. Slot 9, for example, ends as id 9 with an empty title and text.
    for (int i = 0; i < MessageCatalogue::Count; ++i)
        table[i].id = i;
    for (const Row& r : kRows)
        table[r.id] = {r.id, QString::fromUtf8(r.title), QString::fromUtf8(r.text)};
    // The number of mismatches is dropped here; a mismatch shows only as a warning and start-up
    // goes on.
    MessageCatalogue::checkTable(table.constData(), int(table.size()));
    return table;
}

// Built once when the program starts and never changed.
const QList<MessageCatalogue::Entry> s_messages = buildTable();

// Cuts the string at each bare colon and turns an escaped colon back into a plain one, in a single
// pass. For example, a\:b:c gives the two values a:b and c. An empty string gives one empty value,
// not an empty list.
QStringList splitArgs(const QString& args)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QChar c = args[i];
        // Only a backslash directly before a colon is an escape. Before another character, or at
        // the very end of the string, it is kept as ordinary text, so a path such as C\dir keeps
        // its backslash.
        if (c == QLatin1Char('\\') && i + 1 < args.size() && args[i + 1] == QLatin1Char(':')) {
            current += QLatin1Char(':');
            ++i;
        } else if (c == QLatin1Char(':')) {
            // Empty values are kept, since dropping one would shift the numbers of those after it:
            // a::b gives a, an empty value and b, and b stays number 3.
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last value has no colon after it, so it is added here, even when empty.
    parts << current;
    return parts;
}

} // namespace

// Compares each stored id with its index and returns how many differ. It goes on after the first
// mismatch: ids 0, 1, 3, 4 give two warnings, for places 2 and 3, and the result 2.
int MessageCatalogue::checkTable(const Entry* table, int count)
{
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
        if (table[i].id != i) {
            ++wrong;
            qWarning(
                "tykmessagebox: messages[%d] holds id %d (\"%s\") -- the table is out of step with MessageID "
                "from here down",
                i, table[i].id, qPrintable(table[i].title));
        }
    }
    return wrong;
}

// The range test guards the direct index, since the id is a plain int. An id in a gap, such as 16,
// passes the test and yields its slot's empty title, the same result as an id out of range.
QString MessageCatalogue::title(MessageID id)
{
    return id >= 0 && id < Count ? s_messages[id].title : QString();
}

QString MessageCatalogue::text(MessageID id)
{
    return id >= 0 && id < Count ? s_messages[id].text : QString();
}

// Escapes the colons inside each value before joining with bare ones, so splitArgs can tell the
// two apart: the values a:b and c become a\:b:c. The order of the values decides which placeholder
// each one fills.
QString MessageCatalogue::joinArgs(const QStringList& values)
{
    // The loop below takes each value by copy because replace works in place and the caller's list
    // is const.
    QStringList escaped;
    for (QString v : values)
        escaped << v.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return escaped.join(QLatin1Char(':'));
}

// Walks the template once and appends either a character or a whole value to the output. Inserted
// values are not scanned again. With message 10 and the arguments 14:12, %1 becomes 14 and %2
// becomes 12.
QString MessageCatalogue::buildMessage(MessageID id, const QString& args)
{
    // Unlike title and text, this leaves a debug line for an id out of range. An id in a gap is
    // not reported and gives an empty string.
    if (id < 0 || id >= Count) {
        qDebug("TykMessageBox: Invalid MessageID = %d", id);
        return QString();
    }
    const QString& text = s_messages[id].text;
    // Without arguments the template is returned as it stands, placeholders included.
    if (args.isEmpty())
        return text;
    const QStringList parts = splitArgs(args);
    QString out;
    // Only an estimate that saves reallocations; a value used by two placeholders can make the
    // result longer.
    out.reserve(text.size() + args.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound test comes before the look at the next character, so a percent sign ending the
        // text is copied as is.
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            const int n = text[i + 1].digitValue();
            // A number with no matching value, or %0, falls through and stays visible in the text.
            // Values beyond the highest placeholder are ignored.
            if (n >= 1 && n <= parts.size()) {
                out += parts[n - 1];
                // Steps over the digit; the loop's own increment then steps past the percent
                // sign's place.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
