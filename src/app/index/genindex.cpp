// hb-genindex FOLDER OUTPUT: the program's "--gen-index" mode without the rest
// of the program, run by the build to make the built-in index it embeds.
#include "app/ToolModesIndex.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return 2;
    return PatternIndexTool::generate(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
}
