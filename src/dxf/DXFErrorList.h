// The validation codes found for one entity, and the class-wide table of their texts.
#pragma once

#include "dxf/DXFError.h"

#include <QList>
#include <QString>

class DXFErrorList {
public:
    DXFErrorList();
    virtual ~DXFErrorList() = default;

    void addError(E_DXF_ERROR error);
    // "Error: " and the entry's text for each recorded code, in order.
    QString getErrorStr() const;
    bool isEmpty() const { return _errors.isEmpty(); }
    const QList<E_DXF_ERROR>& errors() const { return _errors; }

    // The table, entry n for code n; built once.
    static const QList<DXFError>& table();

private:
    QList<E_DXF_ERROR> _errors;
};
