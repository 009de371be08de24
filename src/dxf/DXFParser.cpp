/*
 * Turns a DXF file into a list of entities ready for the workspace, with a result code and a text
 * for the user. The import reads and pre-checks the whole file, lets the reader fill the caller's
 * list through a creator object, then numbers, validates, prunes and finally flips and translates
 * what is left. The list pointer and the creator stay in the parser after the import, and
 * validation, error text and dump work on them, so the caller's list must outlive those calls.
 */
#include "dxf/DXFParser.h"

#include "dxf/DXFEntity.h"
#include "dxf/DXFEntityList.h"
#include "dxf/DxfCreator.h"
#include "dxf/DxfLibReader.h"
#include "dxf/DxfPreScan.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation.
QString parserTr(const char* text)
{
    return QCoreApplication::translate("DXFParser", text);
}

// The macro only marks the text for translation; parserTr translates it at the time of use.
const char* const kInternalError =
    QT_TRANSLATE_NOOP("DXFParser", "The DXF file could not be imported due to an internal error.\n");

} // namespace

const QStringList& DXFParser::_dxfMeasurementUnitsStr()
{
    // The position is the DXF unit code, as in the $INSUNITS header variable: 0 is unitless, 1
    // inches, 4 millimeters. Reordering the names would mislabel drawings.
    static const char* const names[22] = {
        QT_TRANSLATE_NOOP("DXFParser", "Unitless"),    QT_TRANSLATE_NOOP("DXFParser", "Inches"),
        QT_TRANSLATE_NOOP("DXFParser", "Feet"),        QT_TRANSLATE_NOOP("DXFParser", "Miles"),
        QT_TRANSLATE_NOOP("DXFParser", "Millimeters"), QT_TRANSLATE_NOOP("DXFParser", "Centimeters"),
        QT_TRANSLATE_NOOP("DXFParser", "Meters"),      QT_TRANSLATE_NOOP("DXFParser", "Kilometers"),
        QT_TRANSLATE_NOOP("DXFParser", "Microinches"), QT_TRANSLATE_NOOP("DXFParser", "Mils"),
        QT_TRANSLATE_NOOP("DXFParser", "Yards"),       QT_TRANSLATE_NOOP("DXFParser", "Angstroms"),
        QT_TRANSLATE_NOOP("DXFParser", "Nanometers"),  QT_TRANSLATE_NOOP("DXFParser", "Microns"),
        QT_TRANSLATE_NOOP("DXFParser", "Decimeters"),  QT_TRANSLATE_NOOP("DXFParser", "Decameters"),
        QT_TRANSLATE_NOOP("DXFParser", "Hectometers"), QT_TRANSLATE_NOOP("DXFParser", "Gigameters"),
        QT_TRANSLATE_NOOP("DXFParser", "Astronomical units"), QT_TRANSLATE_NOOP("DXFParser", "Light years"),
        QT_TRANSLATE_NOOP("DXFParser", "Parsecs"),     QT_TRANSLATE_NOOP("DXFParser", "Unknown units")};
    // Translated once, at the first call; later calls return the same list.
    static const QStringList list = [] {
        QStringList l;
        for (const char* n : names)
            l.append(parserTr(n));
        return l;
    }();
    return list;
}

DXFParser::DXFParser()
{
    // getImportErrorStr uses the error value as the index here, so the names must keep the order
    // of the enumeration.
    static const char* const names[11] = {"E_DXF_IMPORT_ERROR_NONE",
                                          "E_DXF_IMPORT_ERROR_NULL_IMPORTSTRPTR",
                                          "E_DXF_IMPORT_ERROR_NULL_DXFSHAPEDATALISTPTR",
                                          "E_DXF_IMPORT_ERROR_EMPTY_FILE_NAME",
                                          "E_DXF_IMPORT_ERROR_DXF_FILE_NOT_EXIST",
                                          "E_DXF_IMPORT_ERROR_FAILED",
                                          "E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT",
                                          "E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION",
                                          "E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID",
                                          "E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_INVALID_ENTITIES_FOUND",
                                          "E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND"};
    for (int i = 0; i < 11; ++i)
        _importErrorStr[i] = QString::fromLatin1(names[i]);
}

DXFParser::~DXFParser() = default;

QString DXFParser::getImportErrorStr(E_DXF_IMPORT_ERROR error) const
{
    if (int(error) >= 0 && int(error) <= 11)
        return _importErrorStr[error];
    return QStringLiteral("Invalid error value passed to DXFParser::getReturnValueStr().");
}

// On success the entities are in the caller's list and the creator is kept for import to query.
// The creator also gets the address of the unit, which is why import puts the old unit back after
// a failure.
bool DXFParser::_read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("DXF: cannot open %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return false;
    }
    // Tested before readAll, so that an oversized file is never brought into memory.
    if (file.size() > DxfPreScan::kMaxFileBytes) {
        qWarning("DXF: %s is larger than 128 MiB", qPrintable(fileName));
        return false;
    }
    QByteArray text = file.readAll();
    // readAll returns what it got even when it fails, so only the error state tells a failed read
    // from a short file.
    if (file.error() != QFileDevice::NoError) {
        qWarning("DXF: cannot read %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
        return false;
    }
    // A file cut short: its last entity, read in part, is left out, and the rest is read as
    // if the file ended there.
    const qsizetype cut = DxfPreScan::incompleteCut(text);
    // A negative cut means the file is complete. Otherwise it is the length to keep, and the group
    // code 0 with the value EOF closes the text as a DXF file ends.
    if (cut >= 0) {
        text.truncate(cut);
        text.append("  0\nEOF\n");
    }
    QString reason;
    // Runs after the cut, so it judges the same text that the reader will get.
    if (!DxfPreScan::check(text, &reason)) {
        qWarning("DXF: %s refused: %s", qPrintable(fileName), qPrintable(reason));
        return false;
    }
    _pDxfCreator = std::make_unique<DxfCreator>(_pDxfEntityList, &_dxfUnits);
    if (cut >= 0)
        _pDxfCreator->setIncomplete();
    // Entities made before the failure are dropped, so the list does not keep part of a refused
    // file.
    if (!DxfLibReader::read(text, _pDxfCreator.get())) {
        _pDxfEntityList->deleteEntities();
        _pDxfCreator.reset();
        return false;
    }
    return true;
}

E_DXF_IMPORT_ERROR DXFParser::import(QString dxfFileName, DXFEntityList* _pEntityList, QString* pImportStr)
{
    // Comes first because the other outcomes write to this string.
    if (!pImportStr)
        return E_DXF_IMPORT_ERROR_NULL_IMPORTSTRPTR;
    pImportStr->clear();
    if (!_pEntityList) {
        *pImportStr = parserTr(kInternalError);
        return E_DXF_IMPORT_ERROR_NULL_DXFSHAPEDATALISTPTR;
    }
    _pDxfEntityList = _pEntityList;
    // The list is emptied before the file name is looked at, so even an empty or unknown name
    // loses the previous contents.
    _pDxfEntityList->clear();
    if (dxfFileName.isEmpty()) {
        *pImportStr = parserTr(kInternalError);
        return E_DXF_IMPORT_ERROR_EMPTY_FILE_NAME;
    }
    if (!QFileInfo::exists(dxfFileName)) {
        *pImportStr = parserTr("The DXF file '") + dxfFileName + parserTr("' does not exist.");
        return E_DXF_IMPORT_ERROR_DXF_FILE_NOT_EXIST;
    }
    _dxfFileName = dxfFileName;
    // The unit is the file's alone: a refused file leaves the parser's as it was.
    const int unitsBefore = _dxfUnits;
    if (!_read(dxfFileName)) {
        _dxfUnits = unitsBefore;
        *pImportStr = parserTr(kInternalError);
        return E_DXF_IMPORT_ERROR_FAILED;
    }
    // Numbered before anything is dropped, so dropped entities leave gaps in the names.
    _pDxfEntityList->numberEntities();
    QString messages;
    const bool partial = _pDxfCreator->partialImport(&messages);
    if (partial)
        *pImportStr += messages;
    // Entities without extent draw nothing: passed over with one note, which alone makes
    // the import neither partial nor invalid.
    const QString note = _pDxfCreator->withoutExtentNote();
    *pImportStr += note;
    // Tested before validation, since an empty list would pass as valid. The headline is put in
    // front of the details gathered so far.
    if (_pDxfEntityList->isEmpty()) {
        pImportStr->prepend(parserTr("After excluding unsupported entities, there are no entities left to import.\n"));
        return E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT;
    }
    QString errors;
    // The text is filled in either way, with "There were no errors." for a valid list, so it is
    // added only on failure.
    const bool valid = validate(&errors);
    if (!valid)
        *pImportStr += errors;
    // Must follow validate, which sets the validity and collects the error texts from the very
    // entities that are dropped here.
    removeInvalidEntities();
    if (_pDxfEntityList->isEmpty()) {
        pImportStr->prepend(parserTr("After removing invalid entities, there are no entities left to import.\n"));
        return E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION;
    }
    // Done last, so that dropped entities take no part in it.
    _pDxfEntityList->flipAndTranslate();
    // The result comes from two flags: partial with valid ends here, neither partial nor invalid
    // gives no error, and partial with invalid falls through to the last return.
    if (partial && valid) {
        if (_pDxfCreator->leftOutUnsupported())
            pImportStr->prepend(
                parserTr("Some of the entities in this file are unsupported, and were not imported.\n"));
        return E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID;
    }
    // No messages and no errors were added on this path, so the string is the note alone, or
    // empty.
    if (!partial && valid) {
        *pImportStr = note;
        return E_DXF_IMPORT_ERROR_NONE;
    }
    if (!partial) {
        pImportStr->prepend(parserTr("Invalid entities were found in this file, and were not imported.\n"));
        return E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND;
    }
    pImportStr->prepend(parserTr("Unsupported and invalid entities were found in this file, and were not imported.\n"));
    return E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_INVALID_ENTITIES_FOUND;
}

// Needs the list set by an import. An empty list counts as valid.
bool DXFParser::validate(QString* str)
{
    bool all = true;
    for (DXFEntity* e : *_pDxfEntityList) {
        // Called for every entity even after one has failed, so that the error text covers all the
        // invalid ones.
        e->validateEntityData();
        all = all && e->isValid();
    }
    if (all) {
        *str = parserTr("There were no errors.");
        return true;
    }
    *str = parserTr("The following errors were found.\n") + getErrorStr();
    return false;
}

// Reports the state left by the last validation; once the invalid entities are removed, the text
// is empty.
QString DXFParser::getErrorStr() const
{
    QString text;
    if (_pDxfEntityList)
        for (DXFEntity* e : *_pDxfEntityList)
            if (!e->isValid())
                text += e->getErrorStr();
    return text;
}

void DXFParser::removeInvalidEntities()
{
    if (_pDxfEntityList)
        _pDxfEntityList->removeInvalidEntities();
}

// Works before an import too: without a list the totals are 0, and without a creator its part is
// left out.
void DXFParser::_dump(QTextStream* out)
{
    *out << _dxfFileName << "\n\n";
    if (_pDxfCreator) {
        _pDxfCreator->_dump(out);
        *out << "\n";
    }
    qint64 count = 0, bytes = 0;
    if (_pDxfEntityList)
        for (DXFEntity* e : *_pDxfEntityList) {
            e->_dump(out);
            *out << "\n";
            ++count;
            bytes += qint64(sizeof(DXFEntity)) * 2; // a rough estimate: the object and its name
        }
    *out << "Total number of DXFEntity objects = " << count << "\nTotal DXFEntity Memory Allocated = " << bytes
         << "\n\n";
}
