// The hole dialogs against the stock bit library (or a small library of our
// own for the cases without a bit), with help requests caught.
#pragma once

#include "DialogRun.h"

#include "bits/Bit.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

class HoleDialogTest : public LibraryFixture {
protected:
    static Bit* stock(const char* name)
    {
        Bit* bit = manager()->getBit(QString::fromUtf8(name));
        EXPECT_NE(bit, nullptr) << name;
        return bit;
    }

    // Replaces the stock library with one wide end mill and nothing else: no
    // "1/8\" Cutting", no keyhole bit.
    void useLibraryWithoutStockBits()
    {
        QFile file(work.filePath("hbbits.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BitList>\n"
                   "<Bit ID=\"300\"><Name>Wide Mill</Name><ToolType>Endmill</ToolType>"
                   "<Diameter>0.5</Diameter><MaxDepth>1.0</MaxDepth><MaxPass>0.2</MaxPass>"
                   "<Operation type=\"Carve\"><VelTable quality=\"Draft\"><Velocity depth=\"0\">1</Velocity>"
                   "</VelTable></Operation></Bit>\n</BitList>\n");
        file.close();
        manager()->revert();
        ASSERT_EQ(manager()->getBit(QStringLiteral("1/8\" Cutting")), nullptr);
        ASSERT_TRUE(manager()->getBitList(Bit::Keyhole).isEmpty());
    }
};
