// What the import's tests share: programs that read as paths or as a relief,
// and a bit library of known content loaded through the bit manager.
#pragma once

#include "GCodeTestSupport.h"
#include "bits/BitManager.h"
#include "importers/GCodeImporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gcodetest {

// A closed w x h rectangle from (x, y), cut once at depth.
inline QByteArray rectangle(double x, double y, double w, double h, double depth)
{
    auto n = [](double v) { return QByteArray::number(v, 'f', 4); };
    return "G0 Z0.1\nG0 X" + n(x) + " Y" + n(y) + "\nG1 Z" + n(-depth) + " F20\nG1 X" + n(x + w) + "\nG1 Y" +
           n(y + h) + "\nG1 X" + n(x) + "\nG1 Y" + n(y) + "\nG0 Z0.1\n";
}

// Rows along X of many short moves with Z varying over 40 levels: a
// finishing raster that the scan reads as a relief.
inline QByteArray reliefProgram(int rows = 30, int steps = 20)
{
    QByteArray p = "G20 G90\nG0 Z0.1\nG0 X0 Y0\nG1 Z-0.05 F50\n";
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            p += "G1 Y" + QByteArray::number(0.02 * r, 'f', 4) + "\n";
        for (int c = 1; c <= steps; ++c) {
            const int col = r % 2 == 0 ? c : steps - c;
            p += "G1 X" + QByteArray::number(0.1 * col, 'f', 4) + " Z" +
                 QByteArray::number(-0.05 - 0.004 * ((c + r) % 40), 'f', 4) + "\n";
        }
    }
    return p + "G0 Z0.2\n";
}

// An importer analysed on a program of its own scratch folder.
struct Imported {
    explicit Imported(const QByteArray& text, const QString& name = QStringLiteral("t.nc"))
    {
        path = programs.write(text, name);
        QString error;
        analyzed = importer.analyze(path, error, nullptr);
        EXPECT_TRUE(analyzed) << error.toStdString();
    }
    bool build(int mode)
    {
        importer.opts.mode = mode;
        error.clear();
        return importer.build(error, nullptr);
    }

    Programs programs;
    QString path;
    GCodeImporter importer;
    QString error;
    bool analyzed = false;
};

// A bit library of known content as the stock library of a working folder of
// its own; the previous working folder and library come back afterwards.
class BitLibrary {
public:
    struct Entry {
        const char* name;
        const char* toolType; // "Ballnose", "Endmill", "V-Bit", ...
        double diameter;
        int angle;
    };

    // With no entries: the shipped stock library.
    explicit BitLibrary(std::initializer_list<Entry> entries = {})
    {
        old = QDir::currentPath();
        const QString file = work.filePath(QStringLiteral("hbbits.xml"));
        if (entries.size() == 0) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(HB_STOCK_BITS), file));
        } else {
            QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BitList>\n";
            int id = 0;
            for (const Entry& e : entries)
                xml += "<Bit ID=\"" + QByteArray::number(id++) + "\"><Name>" + QByteArray(e.name) +
                       "</Name><ToolType>" + e.toolType + "</ToolType><Angle>" + QByteArray::number(e.angle) +
                       "</Angle><Diameter>" + QByteArray::number(e.diameter, 'f', 4) + "</Diameter></Bit>\n";
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(xml + "</BitList>\n");
        }
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
    }
    ~BitLibrary()
    {
        QDir::setCurrent(old);
        BitManager::getInstance()->revert();
    }
    static Bit* bit(const char* name) { return BitManager::getInstance()->getBit(QString::fromUtf8(name)); }

private:
    QTemporaryDir work;
    QString old;
};

} // namespace gcodetest
