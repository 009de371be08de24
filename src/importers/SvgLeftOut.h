// What a read of an SVG drawing left out, told to the user in one line each:
// text, the elements no reader draws (by name, with how often), clip paths
// and masks that could not be applied, masks bounded by what they let
// through although their content could not be read, masks applied as outlines.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class SvgLeftOut {
public:
    // An element (or a part of one) that draws something but was not read.
    void element(const QString& name);
    void clear() { *this = SvgLeftOut(); }
    QStringList lines() const;

    bool text = false;
    // Why a clip path or mask could not be applied (the first reason), or
    // empty when every one was.
    QString clipUnread;
    // How a mask whose content could not be read bounded what it masks (the
    // first such), or empty.
    QString clipBounded;
    // A mask was applied (as the outline of its shapes).
    bool masked = false;
    // Lines and open paths under a clip path, imported whole.
    int openClipped = 0;

    // Elements that draw no outline of their own: paint servers, effects,
    // definitions (drawn only through a use), descriptions and scripts.
    static bool drawsNothing(QStringView name);
    static bool isText(QStringView name) { return name == u"text" || name == u"tspan" || name == u"textPath"; }

    static const QString UnreadTransform;
    static const QString MissingUse;

private:
    QList<QPair<QString, int>> _counts;
};
