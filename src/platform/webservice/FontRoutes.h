// The web font service of the stand-in: the style-sheet query
// "/css2?family=NAME:wght@400" names one ".ttf" file of the family under
// "/fontfiles/", which serves it from a folder of font files (by default the
// system's fonts, where Debian's font packages put them).
#pragma once

#include "platform/webservice/ServiceRoute.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>

class FontRoutes {
public:
    static const QString StyleSheetPath; // "/css2"
    static const QString FilePrefix;     // "/fontfiles/"

    // `base` gives the stand-in's own address for the file links.
    FontRoutes(QString fontFolder, std::function<QUrl()> base)
        : m_folder(std::move(fontFolder)), m_base(std::move(base))
    {
    }

    void install(ServiceRoutes& routes);

    // The family's file name: its name without blanks, with "-Regular.ttf" or
    // ".ttf", whichever the folder holds (case ignored); empty when none.
    QString fileForFamily(const QString& family);

private:
    ServiceReply styleSheet(const ServiceCall& call);
    ServiceReply file(const ServiceCall& call);
    void scan();

    QString m_folder;
    std::function<QUrl()> m_base;
    bool m_scanned = false;
    QHash<QString, QString> m_files; // lower-case file name -> path
};
