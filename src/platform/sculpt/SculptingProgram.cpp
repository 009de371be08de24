#include "platform/sculpt/SculptingProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

QString SculptingProgram::executable() const
{
    if (!found())
        return QString();
    QString name = program;
    if (name.startsWith(QLatin1String("./")))
        name = name.mid(2);
    return QDir(folder).absoluteFilePath(name);
}

bool SculptingProgram::readsRealHeights() const
{
    return program.contains(QLatin1String("fennimold2")) || program.contains(QLatin1String("fennimold3"));
}

SculptingProgram SculptingProgram::find(const QString& configured, const QString& applicationsFolder)
{
    SculptingProgram result;
    if (!configured.isEmpty()) {
        const QFileInfo file(configured);
        if (file.isFile() && file.isExecutable()) {
            result.folder = file.absolutePath();
            result.program = QStringLiteral("./") + file.fileName();
            return result;
        }
        qWarning("Fennimold: \"%s\" is no executable file; looking for an installed edition",
                 qPrintable(configured));
    }
    static const struct {
        const char* bundle;
        const char* program;
    } editions[] = {
        {"Hobbelstane Fennimold 3.app", "./fennimold3"},
        {"fennimold2.app", "./fennimold2"},
    };
    for (const auto& edition : editions) {
        const QString app = applicationsFolder + QLatin1Char('/') + QLatin1String(edition.bundle);
        if (QFileInfo(app).isDir()) {
            result.folder = app + QStringLiteral("/Contents/MacOS");
            result.program = QLatin1String(edition.program);
            return result;
        }
    }
    return result;
}
