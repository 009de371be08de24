// Reads G-code machine definition files (".pp") as the G-code compile command does: the JSON "machine" object
// with its name, file extension, line ending, header, footer and tool-change lines.
#include "FuzzSupport.h"

#include "core/MachineDefinitions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

HB_FUZZ_SEEDS(seeds)
{
    // Definitions as the program's installer writes them into the machines folder.
    const QJsonObject router{
        {QStringLiteral("name"), QStringLiteral("Test Router")},
        {QStringLiteral("extension"), QStringLiteral("nc")},
        {QStringLiteral("line-ending"), QStringLiteral("\r\n")},
        {QStringLiteral("header"), QJsonArray{QStringLiteral("G20"), QStringLiteral("G90")}},
        {QStringLiteral("footer"), QJsonArray{QStringLiteral("M5"), QStringLiteral("M30")}},
        {QStringLiteral("toolChange"), QJsonArray{QStringLiteral("M6 T{tool}")}}};
    seeds.add(
        QStringLiteral("router"),
        QJsonDocument(QJsonObject{{QStringLiteral("machine"), router}}).toJson(QJsonDocument::Indented));
    seeds.add(QStringLiteral("bare"),
              QJsonDocument(QJsonObject{{QStringLiteral("machine"), QJsonObject{}}}).toJson());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GCodeMachineDefinition definition;
    parseGCodeMachineDefinition(FuzzSupport::bytes(data, size), definition);
    return 0;
}
