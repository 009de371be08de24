// Reads one DXF drawing into a list of valid entities in the workspace's frame, with the
// drawing's unit and one result code and text telling what was left out, dropped, or why
// nothing could be read.
#pragma once

#include "dxf/DXFCommon.h"

#include <QString>
#include <QStringList>

#include <memory>

class DXFEntityList;
class DxfCreator;
class QTextStream;

enum E_DXF_IMPORT_ERROR {
    E_DXF_IMPORT_ERROR_NONE = 0,
    E_DXF_IMPORT_ERROR_NULL_IMPORTSTRPTR = 1,
    E_DXF_IMPORT_ERROR_NULL_DXFSHAPEDATALISTPTR = 2,
    E_DXF_IMPORT_ERROR_EMPTY_FILE_NAME = 3,
    E_DXF_IMPORT_ERROR_DXF_FILE_NOT_EXIST = 4,
    E_DXF_IMPORT_ERROR_FAILED = 5,
    E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_PARTIAL_IMPORT = 6,
    E_DXF_IMPORT_ERROR_NO_ENTITIES_AFTER_VALIDATION = 7,
    E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_ENTITIES_VALID = 8,
    E_DXF_IMPORT_ERROR_PARTIAL_IMPORT_AND_INVALID_ENTITIES_FOUND = 9,
    E_DXF_IMPORT_ERROR_INVALID_ENTITIES_FOUND = 10
};

class DXFParser {
public:
    DXFParser();
    ~DXFParser();
    DXFParser(const DXFParser&) = delete;
    DXFParser& operator=(const DXFParser&) = delete;

    // Fills the list (emptied first; the caller hands in one that owns nothing) and writes the
    // import text. On 0 and 8 to 10 the list holds the valid entities; otherwise nothing.
    // The text of 0 is empty, or the one note of entities without extent passed over.
    E_DXF_IMPORT_ERROR import(QString dxfFileName, DXFEntityList* _pEntityList, QString* pImportStr);
    bool validate(QString* str);
    QString getErrorStr() const;
    void removeInvalidEntities();
    QString getImportErrorStr(E_DXF_IMPORT_ERROR error) const;
    void _dump(QTextStream* out);

    int units() const { return _dxfUnits; }
    const DxfCreator* creator() const { return _pDxfCreator.get(); }

    // The names of the 22 drawing units, 0 to 21.
    static const QStringList& _dxfMeasurementUnitsStr();

private:
    // Steps 7 and 8 of an import: the bytes, the pre-scan and the tokeniser. False with the
    // list emptied of whatever the failed read made.
    bool _read(const QString& fileName);

    DXFEntityList* _pDxfEntityList = nullptr;
    int _dxfUnits = E_DXF_MEASUREMENT_UNITS_UNKNOWN;
    QString _dxfFileName;
    QString _importErrorStr[12];
    std::unique_ptr<DxfCreator> _pDxfCreator;
};
