// Boards, files and folders the template tests share.
#pragma once

#include "board/Board.h"
#include "carving/Carving.h"
#include "templates/TemplateCatalog.h"

#include "TestOutlines.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>

namespace TemplateFixtures {

// A 12 x 8 x 0.75 in board at 128 units per inch.
inline std::unique_ptr<Board> plank(int upi = 128, double lengthIn = 12, double widthIn = 8)
{
    return std::make_unique<Board>(upi, int(lengthIn * upi), int(widthIn * upi), int(0.75 * upi), Board::Inches,
                                   QStringLiteral("Plank"), false, false, false, false);
}

// The same with a border outline 1 in from each edge and a 2 x 1 in box in
// the middle.
inline std::unique_ptr<Board> sign(int upi = 128, double lengthIn = 12, double widthIn = 8)
{
    auto board = plank(upi, lengthIn, widthIn);
    const double L = lengthIn * upi, W = widthIn * upi;
    TestOutlines::rectangle(board.get(), 0, upi, upi, L - 2 * upi, W - 2 * upi);
    TestOutlines::rectangle(board.get(), 0, L / 2 - upi, W / 2 - upi / 2.0, 2 * upi, upi);
    return board;
}

inline TemplateInfo welcome()
{
    TemplateInfo t;
    t.name = QStringLiteral("Welcome");
    t.category = QStringLiteral("Sign");
    return t;
}

inline QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace TemplateFixtures
