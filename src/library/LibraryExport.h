// Taking patterns out of the library: a whole collection written as a folder
// library (one folder per category, one pattern file per pattern, an index
// cache per folder), and one pattern as a Wavefront OBJ mesh.
#pragma once

#include <QString>

class LibraryCollection;
class Pattern;
class QTextStream;

// What the folder export reports as it goes; the browser shows it in a
// progress dialog whose "Cancel" stops the export at the next item.
class LibraryExportProgress {
public:
    virtual ~LibraryExportProgress() = default;
    virtual bool wasCanceled() const = 0;
    virtual void setLabel(const QString& label) = 0;
    virtual void setValue(int value) = 0;
};

namespace LibraryExport {

// Writes every pattern of the collection under destination: the root
// category's straight into it, the others into the folders of their category
// paths. A file already at a target is kept and counted as exported. The
// counters start at 0; failed counts the patterns not saved.
void exportCollectionToFolder(LibraryCollection* collection, const QString& destination, int& exported,
                              int& failed, LibraryExportProgress* progress);

// The folder (below destination) that a category's patterns go to; empty when
// the category's names would lead out of it.
QString categoryFolder(LibraryCollection* collection, int category, const QString& destination);

// The pattern's height grid as OBJ text: one vertex per cell on a 1/128 grid,
// two triangles per square whose corners all stand above zero.
void savePatternToObj(QTextStream& out, Pattern* pattern);

} // namespace LibraryExport
