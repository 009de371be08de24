// Draws the font browser's preview sheet ":/Font Previews": one 64 x 32 cell
// per catalogue family, "Abcd" in white on black, 32 cells a row, the cell of
// catalogue index i at column i mod 32, row i div 32. Only the families whose
// font files are given get a picture; every other cell stays black.
//
// hb-fontpreviews CATALOGUE OUTPUT.png FONTFILE...
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int CellWidth = 64;
constexpr int CellHeight = 32;
constexpr int Columns = 32;
// Rows enough for the full catalogue of the web font service, so the sheet
// keeps its size while the program's catalogue grows.
constexpr int MinimumRows = 61;

QStringList catalogueFamilies(const QString& path)
{
    QFile file(path);
    QStringList families;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return families;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString family = QString::fromUtf8(line.left(tab)).trimmed();
        bool isNumber = false;
        QString::fromUtf8(line.mid(tab + 1)).trimmed().toInt(&isNumber);
        if (isNumber && !family.isEmpty())
            families.append(family);
    }
    return families;
}

void drawCell(QImage& sheet, int index, const QString& family)
{
    QFont font(family);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setPixelSize(24);
    const QString text = QStringLiteral("Abcd");
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(text);
    if (advance > 0) {
        // Fit the word into the cell with a pixel of room on each side.
        const qreal scale = std::min((CellWidth - 2) / advance, (CellHeight - 2) / metrics.height());
        font.setPixelSize(qMax(6, int(24 * scale)));
    }
    const QRect cell((index % Columns) * CellWidth, (index / Columns) * CellHeight, CellWidth, CellHeight);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.setClipRect(cell);
    painter.drawText(cell, Qt::AlignCenter, text);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: hb-fontpreviews CATALOGUE OUTPUT.png FONTFILE...\n");
        return 2;
    }
    const QStringList catalogue = catalogueFamilies(args.at(1));
    if (catalogue.isEmpty()) {
        std::fprintf(stderr, "hb-fontpreviews: no families in %s\n", qPrintable(args.at(1)));
        return 1;
    }
    // The families the given files hold, by lower-case name.
    QHash<QString, QString> available;
    for (int i = 3; i < args.size(); ++i) {
        const int id = QFontDatabase::addApplicationFont(args.at(i));
        if (id < 0) {
            std::fprintf(stderr, "hb-fontpreviews: %s is not a font; skipped\n", qPrintable(args.at(i)));
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            available.insert(family.toLower(), family);
    }

    const int rows = std::max<int>(MinimumRows, int((catalogue.size() + Columns - 1) / Columns));
    QImage sheet(Columns * CellWidth, rows * CellHeight, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    int drawn = 0;
    for (int index = 0; index < catalogue.size(); ++index) {
        const auto it = available.constFind(catalogue.at(index).toLower());
        if (it == available.constEnd())
            continue;
        drawCell(sheet, index, it.value());
        ++drawn;
    }
    if (!sheet.convertToFormat(QImage::Format_Grayscale8).save(args.at(2), "PNG")) {
        std::fprintf(stderr, "hb-fontpreviews: could not write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    std::printf("hb-fontpreviews: %d of %d families drawn\n", drawn, int(catalogue.size()));
    return 0;
}
