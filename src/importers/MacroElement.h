// One shape element recorded inside a definition group of an SVG drawing, kept
// so that a `use` element can replay it: its name and a copy of its attributes.
#pragma once

#include <QString>
#include <QXmlStreamAttributes>

struct MacroElement {
    QString name;
    QXmlStreamAttributes attributes;
};
