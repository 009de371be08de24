// Writes the program's sample drawing for the DXF import, "samples/SampleSign.dxf" beside the
// program: a sign's frame drawn as loose sides that almost meet, a circle, an ellipse, a star
// of loose strokes and a rail longer than one board, in inches.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

class Writer {
public:
    explicit Writer(QTextStream& out) : _out(out) {}
    void pair(int code, const QString& value) { _out << code << '\n' << value << '\n'; }
    void pair(int code, double value) { pair(code, QString::number(value, 'f', 6)); }
    void line(double x1, double y1, double x2, double y2)
    {
        pair(0, QStringLiteral("LINE"));
        pair(8, QStringLiteral("0"));
        pair(10, x1);
        pair(20, y1);
        pair(11, x2);
        pair(21, y2);
    }

private:
    QTextStream& _out;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hb-dxfsample PROGRAM_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/samples");
    if (!QDir().mkpath(dir))
        return 1;
    QFile file(dir + QStringLiteral("/SampleSign.dxf"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&file);
    Writer w(out);
    w.pair(0, QStringLiteral("SECTION"));
    w.pair(2, QStringLiteral("HEADER"));
    w.pair(9, QStringLiteral("$INSUNITS"));
    w.pair(70, QStringLiteral("1"));
    w.pair(0, QStringLiteral("ENDSEC"));
    w.pair(0, QStringLiteral("SECTION"));
    w.pair(2, QStringLiteral("ENTITIES"));
    // The frame, 16 x 8 in, each side stopping 0.05 in short of the next.
    const double g = 0.05;
    w.line(0, 0, 16 - g, 0);
    w.line(16, 0, 16, 8 - g);
    w.line(16, 8, g, 8);
    w.line(0, 8, 0, g);
    // A circle and an ellipse.
    w.pair(0, QStringLiteral("CIRCLE"));
    w.pair(8, QStringLiteral("0"));
    w.pair(10, 3.5);
    w.pair(20, 4.0);
    w.pair(40, 2.0);
    w.pair(0, QStringLiteral("ELLIPSE"));
    w.pair(8, QStringLiteral("0"));
    w.pair(10, 12.5);
    w.pair(20, 4.0);
    w.pair(11, 2.0);
    w.pair(21, 1.0);
    w.pair(40, 0.5);
    w.pair(41, 0.0);
    w.pair(42, 2 * M_PI);
    // A five-pointed star of ten loose strokes.
    for (int i = 0; i < 10; ++i) {
        const double a0 = M_PI / 2 + i * M_PI / 5, a1 = a0 + M_PI / 5;
        const double r0 = i % 2 == 0 ? 1.8 : 0.75, r1 = i % 2 == 0 ? 0.75 : 1.8;
        const double x0 = 8 + r0 * std::cos(a0), y0 = 4 + r0 * std::sin(a0);
        const double x1 = 8 + r1 * std::cos(a1), y1 = 4 + r1 * std::sin(a1);
        // Each stroke stops a little short of the next one's start.
        w.line(x0, y0, x1 - 0.02 * (x1 - x0), y1 - 0.02 * (y1 - y0));
    }
    // A rail under the sign, longer than a 12 in board.
    w.line(0, -2, 14, -2);
    w.line(14, -2, 14, -2.5);
    w.line(14, -2.5, 0, -2.5);
    w.line(0, -2.5, 0, -2);
    w.pair(0, QStringLiteral("ENDSEC"));
    w.pair(0, QStringLiteral("EOF"));
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFile::NoError ? 0 : 1;
}
