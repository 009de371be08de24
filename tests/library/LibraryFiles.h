// Scratch collection files for the library tests.
#pragma once

#include "library/LibraryCollection.h"
#include "patterns/Pattern.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <vector>

class LibraryFiles {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    QDir dir() const { return QDir(m_dir.path()); }

    // Runs statements on a file through a connection of the test's own (for
    // building older files and reading rows back behind the library's back).
    QList<QVariantList> sql(const QString& file, const QStringList& statements) const
    {
        QList<QVariantList> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-raw"));
            db.setDatabaseName(path(file));
            if (db.open()) {
                for (const QString& statement : statements) {
                    QSqlQuery query(db);
                    if (!query.exec(statement))
                        continue;
                    while (query.next()) {
                        QVariantList row;
                        for (int i = 0; i < query.record().count(); ++i)
                            row << query.value(i);
                        rows << row;
                    }
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test-raw"));
        return rows;
    }

private:
    QTemporaryDir m_dir;
};

// A small raster relief whose heights tell patterns apart.
inline Pattern makePattern(const QString& name, float base)
{
    std::vector<float> v = {base, base + 1, base + 2, base + 3, base + 4, base + 5};
    Pattern p(name, 3, 2, v.data(), 0, 0, 0, 0, 0);
    p.setItemName(name, false);
    return p;
}
