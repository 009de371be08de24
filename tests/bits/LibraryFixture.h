// Runs a test against a bit library of known content: the shipped stock
// library in a working folder of its own and a chosen user library.
#pragma once

#include "bits/BitManager.h"
#include "core/TykSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class LibraryFixture : public ::testing::Test {
protected:
    QTemporaryDir work;
    QString oldCurrent;

    void SetUp() override
    {
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(HB_STOCK_BITS, work.filePath("hbbits.xml")));
        QDir::setCurrent(work.path());
        QFile::remove(userPath());
        manager()->revert();
        // A reverted bit keeps its used flag, as in the program; a test
        // starts from a library that nothing has used yet, whatever the
        // tests before it cut with.
        for (Bit* bit = manager()->nextBit(nullptr, nullptr); bit; bit = manager()->nextBit(bit, nullptr))
            bit->used = false;
    }

    void TearDown() override
    {
        QFile::remove(userPath());
        QDir::setCurrent(oldCurrent);
    }

    static BitManager* manager() { return BitManager::getInstance(); }
    static QString userPath() { return TykSettings::libraryDir() + "/userbits.xml"; }

    static void writeUser(const QByteArray& text)
    {
        QFile file(userPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    static QByteArray readUser()
    {
        QFile file(userPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray userLibrary(const QByteArray& bits)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BitList>\n" + bits + "</BitList>\n";
    }
};
