// One entry of a card listing: a file on the card writer's card or a file or
// folder on a card volume.
#pragma once

#include <QString>
#include <QtGlobal>

struct DirEntry {
    QString name;   // at most 32 characters on the card writer
    QString id;     // card writer: header address as eight hexadecimal digits; volume: full path
    qint32 size = 0;
    int type = 0;   // FlashUtil::FileType
};
