#include "text/FontBrowserDialog.h"

#include "text/FontCategories.h"
#include "text/TextResources.h"

#include "core/CoreResources.h"
#include "core/FontInstaller.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString SampleText = QStringLiteral("Abcd");
const QString SelectPrompt = QStringLiteral("Select a font to preview it");

// A cell with no pixel above this counts as empty.
constexpr int InkThreshold = 8;

bool cellHasInk(const QImage& cell)
{
    for (int y = 0; y < cell.height(); ++y) {
        const uchar* line = cell.constScanLine(y);
        for (int x = 0; x < cell.width(); ++x)
            if (line[x] > InkThreshold)
                return true;
    }
    return false;
}

QNetworkRequest previewRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

} // namespace

FontBrowserDialog::FontBrowserDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    textInitResources();
    coreInitResources();
    setWindowTitle(QStringLiteral("Get More Fonts"));
    resize(420, 520);
    auto* layout = new QVBoxLayout(this);

    // 1.
    auto* intro = new QLabel(QStringLiteral("Free fonts cleared for commercial use (SIL Open Font License / Apache "
                                            "2.0).\nDownloaded fonts are added to your font list and stay installed."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // 2.
    auto* searchRow = new QHBoxLayout;
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setPlaceholderText(QStringLiteral("Search fonts\u2026"));
    searchEdit->setClearButtonEnabled(true);
    searchRow->addWidget(searchEdit, 1);
    categoryBox = new QComboBox(this);
    categoryBox->setObjectName(QStringLiteral("categoryBox"));
    categoryBox->addItem(QStringLiteral("All categories"), -1);
    const QStringList& names = FontCategories::names();
    for (int category = 0; category < FontCategories::None && category < names.size(); ++category)
        categoryBox->addItem(names.at(category), category);
    searchRow->addWidget(categoryBox);
    layout->addLayout(searchRow);

    // 3.
    familyList = new QListWidget(this);
    familyList->setObjectName(QStringLiteral("familyList"));
    familyList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    familyList->setUniformItemSizes(true);
    familyList->setIconSize(QSize(CellWidth, CellHeight));
    layout->addWidget(familyList, 1);

    // 4.
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(new QLabel(QStringLiteral("Preview:"), this));
    previewEdit = new QLineEdit(this);
    previewEdit->setObjectName(QStringLiteral("previewEdit"));
    previewEdit->setPlaceholderText(QStringLiteral("Type your own preview text\u2026"));
    previewEdit->setClearButtonEnabled(true);
    previewRow->addWidget(previewEdit, 1);
    layout->addLayout(previewRow);

    // 5.
    previewLabel = new QLabel(SelectPrompt, this);
    previewLabel->setObjectName(QStringLiteral("previewLabel"));
    previewLabel->setMinimumHeight(72);
    previewLabel->setAlignment(Qt::AlignCenter);
    previewLabel->setAutoFillBackground(true);
    previewLabel->setBackgroundRole(QPalette::Base);
    previewLabel->setForegroundRole(QPalette::Text);
    previewLabel->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(previewLabel);

    // 6.
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    layout->addWidget(statusLabel);

    // 7.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addButton = new QPushButton(QStringLiteral("Add Selected"), this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setDefault(true);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(addButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(searchEdit, &QLineEdit::textChanged, this, &FontBrowserDialog::applyFilter);
    connect(categoryBox, &QComboBox::currentIndexChanged, this, &FontBrowserDialog::applyFilter);
    connect(addButton, &QPushButton::clicked, this, &FontBrowserDialog::addSelected);
    connect(familyList, &QListWidget::itemDoubleClicked, this, &FontBrowserDialog::addSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(familyList, &QListWidget::currentItemChanged, this, &FontBrowserDialog::schedulePreview);
    connect(previewEdit, &QLineEdit::textChanged, this, &FontBrowserDialog::schedulePreview);
    previewTimer.setSingleShot(true);
    previewTimer.setInterval(PreviewDelayMs);
    connect(&previewTimer, &QTimer::timeout, this, &FontBrowserDialog::previewTick);

    network = new QNetworkAccessManager(this);
    fallbackIcon = renderSample(font());
    setPreviewSheet(QImage(QStringLiteral(":/Font Previews")));
    loadCatalog();
    applyFilter();
}

FontBrowserDialog::~FontBrowserDialog()
{
    dropPreviewFont();
}

bool FontBrowserDialog::run(QWidget* parent)
{
    FontBrowserDialog dialog(parent);
    dialog.exec();
    return dialog.fontsAdded;
}

void FontBrowserDialog::done(int result)
{
    // The preview font holds only the preview's letters: left registered, its
    // family would pass for installed in the text tool and in the next run of
    // the browser. Replies still on their way are now stale.
    closed = true;
    ++previewSerial;
    previewTimer.stop();
    dropPreviewFont();
    QDialog::done(result);
}

void FontBrowserDialog::showEvent(QShowEvent* event)
{
    closed = false;
    QDialog::showEvent(event);
}

void FontBrowserDialog::dropPreviewFont()
{
    if (previewFontId >= 0)
        QFontDatabase::removeApplicationFont(previewFontId);
    previewFontId = -1;
    previewFamily.clear();
    previewKey.clear();
}

void FontBrowserDialog::setPreviewSheet(const QImage& sheet)
{
    previewSheet = sheet.isNull() ? QImage() : sheet.convertToFormat(QImage::Format_Grayscale8);
    sheetColumns = previewSheet.isNull() ? 0 : previewSheet.width() / CellWidth;
}

void FontBrowserDialog::loadCatalog()
{
    QFile file(QStringLiteral(":/Font Catalog"));
    const QByteArray text = file.open(QIODevice::ReadOnly | QIODevice::Text) ? file.readAll() : QByteArray();
    const QStringList installed = FontInstaller::installedFamiliesLower();
    readCatalog(text, QSet<QString>(installed.cbegin(), installed.cend()));
}

void FontBrowserDialog::readCatalog(const QByteArray& text, const QSet<QString>& installedLower)
{
    catalog.clear();
    int index = 0;
    for (const auto& [family, category] : FontCategories::parseRows(text)) {
        // An installed family keeps its index, so later ones keep their cells.
        const int entryIndex = index++;
        if (!installedLower.contains(family.toLower()))
            catalog.append({family, category, entryIndex});
    }
    statusLabel->setText(QStringLiteral("%1 fonts available to add.").arg(catalog.size()));
}

void FontBrowserDialog::applyFilter()
{
    const QString search = searchEdit->text().trimmed();
    const int category = categoryBox->currentData().toInt();
    familyList->clear();
    int added = 0;
    for (const CatalogEntry& entry : std::as_const(catalog)) {
        if (category != -1 && entry.category != category)
            continue;
        if (!entry.family.contains(search, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(previewIcon(entry.index), entry.family, familyList);
        item->setData(Qt::UserRole, entry.family);
        item->setData(Qt::UserRole + 1, entry.category);
        if (++added == MaxListed) {
            statusLabel->setText(
                QStringLiteral("Showing the first %1 matches \u2014 narrow with search or a category.").arg(MaxListed));
            break;
        }
    }
}

QIcon FontBrowserDialog::previewIcon(int catalogueIndex) const
{
    if (previewSheet.isNull() || sheetColumns <= 0 || catalogueIndex < 0)
        return fallbackIcon;
    const int column = int(unsigned(catalogueIndex) % unsigned(sheetColumns));
    const int row = int(unsigned(catalogueIndex) / unsigned(sheetColumns));
    if (qint64(previewSheet.height()) < qint64(CellHeight) * row + CellHeight)
        return fallbackIcon;
    const QImage cell = previewSheet.copy(CellWidth * column, CellHeight * row, CellWidth, CellHeight);
    if (!cellHasInk(cell))
        return fallbackIcon;

    // The sheet holds ink coverage: draw it in the text colour on the base
    // colour, so the pictures follow light and dark appearance.
    const QColor ink = palette().color(QPalette::Text);
    QImage tinted(CellWidth, CellHeight, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < CellHeight; ++y) {
        const uchar* in = cell.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < CellWidth; ++x) {
            const int v = in[x];
            out[x] = qRgba(ink.red() * v / 255, ink.green() * v / 255, ink.blue() * v / 255, v);
        }
    }
    QPixmap pixmap(CellWidth, CellHeight);
    pixmap.fill(palette().color(QPalette::Base));
    QPainter painter(&pixmap);
    painter.drawImage(0, 0, tinted);
    painter.end();
    return QIcon(pixmap);
}

QIcon FontBrowserDialog::renderSample(const QFont& font) const
{
    QPixmap pixmap(CellWidth, CellHeight);
    pixmap.fill(palette().color(QPalette::Base));
    QFont sized = font;
    const qreal advance = QFontMetricsF(sized).horizontalAdvance(SampleText);
    if (advance > 0) {
        // Scale so that the word spans the cell's width.
        if (sized.pointSizeF() > 0)
            sized.setPointSizeF(sized.pointSizeF() * CellWidth / advance);
        else if (sized.pixelSize() > 0)
            sized.setPixelSize(qMax(1, int(std::lround(sized.pixelSize() * CellWidth / advance))));
    }
    QPainter painter(&pixmap);
    painter.setFont(sized);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(0, 0, CellWidth, CellHeight), Qt::AlignCenter, SampleText);
    painter.end();
    return QIcon(pixmap);
}

void FontBrowserDialog::schedulePreview()
{
    previewTimer.start();
}

void FontBrowserDialog::_showMessage(const QString& text)
{
    previewLabel->setPixmap(QPixmap());
    previewLabel->setText(text);
}

void FontBrowserDialog::previewTick()
{
    if (closed)
        return;
    const QListWidgetItem* item = familyList->currentItem();
    if (!item) {
        _showMessage(SelectPrompt);
        return;
    }
    const QString family = item->text();
    QString text = previewEdit->text().trimmed();
    if (text.isEmpty())
        text = SampleText;
    const QString key = family + QLatin1Char('\n') + text;
    if (key == previewKey)
        return;
    // The preview font holds only the letters it was asked for: another text
    // needs a font of its own, so only a family installed for good is drawn
    // at once.
    const bool onlyPreviewFont = previewFontId >= 0 && previewFamily.compare(family, Qt::CaseInsensitive) == 0;
    if (!onlyPreviewFont && QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        previewKey = key;
        showPreviewText(family, text);
        return;
    }
    _showMessage(QStringLiteral("Loading preview\u2026"));
    fetchPreviewFont(family, text, ++previewSerial);
}

QUrl FontBrowserDialog::previewUrl(const QString& family, const QString& text)
{
    QUrl url(FontInstaller::styleSheetHost() + QStringLiteral("css2"));
    url.setQuery(QStringLiteral("family=%1&text=%2")
                     .arg(FontInstaller::queryFamily(family), QString::fromLatin1(QUrl::toPercentEncoding(text))),
                 QUrl::StrictMode);
    return url;
}

QString FontBrowserDialog::previewFontAddress(const QString& styleSheet, const QString& fileHost)
{
    QString host = fileHost;
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    const QRegularExpression address(QStringLiteral("url\\((%1[^)]*)\\)\\s*format\\('truetype'\\)")
                                         .arg(QRegularExpression::escape(host)));
    const QRegularExpressionMatch match = address.match(styleSheet);
    return match.hasMatch() ? match.captured(1) : QString();
}

void FontBrowserDialog::fetchPreviewFont(const QString& family, const QString& text, int serial)
{
    QNetworkReply* sheetReply = network->get(previewRequest(previewUrl(family, text)));
    connect(sheetReply, &QNetworkReply::finished, this, [this, sheetReply, family, text, serial] {
        sheetReply->deleteLater();
        if (serial != previewSerial)
            return;
        const QString address =
            previewFontAddress(QString::fromUtf8(sheetReply->readAll()), FontInstaller::fontFileHost());
        if (address.isEmpty()) {
            _showMessage(QStringLiteral("No preview available for %1").arg(family));
            return;
        }
        QNetworkReply* fontReply = network->get(previewRequest(QUrl(address)));
        connect(fontReply, &QNetworkReply::finished, this, [this, fontReply, family, text, serial] {
            fontReply->deleteLater();
            if (serial != previewSerial)
                return;
            const QByteArray body = fontReply->error() == QNetworkReply::NoError ? fontReply->readAll() : QByteArray();
            _previewFontArrived(body, family, text, serial);
        });
    });
}

void FontBrowserDialog::_previewFontArrived(const QByteArray& body, const QString& family, const QString& text,
                                            int serial)
{
    Q_UNUSED(serial);
    const QString failed = QStringLiteral("Could not load a preview for %1").arg(family);
    if (body.isEmpty()) {
        _showMessage(failed);
        return;
    }
    dropPreviewFont();
    previewFontId = QFontDatabase::addApplicationFontFromData(body);
    const QStringList families =
        previewFontId >= 0 ? QFontDatabase::applicationFontFamilies(previewFontId) : QStringList();
    if (families.isEmpty()) {
        dropPreviewFont();
        _showMessage(failed);
        return;
    }
    previewFamily = family;
    previewKey = family + QLatin1Char('\n') + text;
    showPreviewText(families.first(), text);
}

void FontBrowserDialog::showPreviewText(const QString& family, const QString& text)
{
    QRect area = previewLabel->contentsRect();
    if (area.isEmpty())
        area = QRect(0, 0, 380, 72);
    const int w = area.width();
    const int h = area.height();
    const qreal ratio = previewLabel->devicePixelRatioF();
    QPixmap pixmap(int(std::lround(w * ratio)), int(std::lround(h * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(palette().color(QPalette::Base));

    QFont font(family);
    font.setPointSizeF(36);
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(text);
    const qreal height = metrics.height();
    if (advance > 0 && height > 0) {
        const qreal scale = std::min((w - 12) / advance, (h - 8) / height);
        font.setPointSizeF(qBound(6.0, 36 * scale, 72.0));
    }
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, text);
    painter.end();
    previewLabel->setPixmap(pixmap);
}

bool FontBrowserDialog::downloadFont(const QString& family, QString* error)
{
    return FontInstaller::downloadFamily(family, error);
}

void FontBrowserDialog::addSelected()
{
    // A download keeps the event loop running: a double-click meanwhile must
    // not start a second round.
    if (adding)
        return;
    const QList<QListWidgetItem*> selected = familyList->selectedItems();
    if (selected.isEmpty()) {
        statusLabel->setText(QStringLiteral("Select one or more fonts to add."));
        return;
    }
    // The families, not the items: events handled during a download may
    // rebuild the list.
    QStringList families;
    for (const QListWidgetItem* item : selected)
        families.append(item->data(Qt::UserRole).toString());

    adding = true;
    addButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int added = 0;
    QStringList failures;
    for (int p = 0; p < families.size(); ++p) {
        const QString& family = families.at(p);
        statusLabel->setText(
            QStringLiteral("Downloading %1\u2026 (%2/%3)").arg(family).arg(p + 1).arg(families.size()));
        QCoreApplication::processEvents();
        // The preview font of this family holds only the preview's letters;
        // it must not stand beside (or in for) the whole family.
        if (previewFontId >= 0 && previewFamily.compare(family, Qt::CaseInsensitive) == 0) {
            ++previewSerial;
            dropPreviewFont();
        }
        QString error;
        if (downloadFont(family, &error)) {
            fontsAdded = true;
            for (qsizetype i = 0; i < catalog.size(); ++i)
                if (catalog.at(i).family == family) {
                    catalog.removeAt(i);
                    break;
                }
            for (int row = 0; row < familyList->count(); ++row)
                if (familyList->item(row)->data(Qt::UserRole).toString() == family) {
                    delete familyList->takeItem(row);
                    break;
                }
            ++added;
        } else {
            failures.append(QStringLiteral("%1 (%2)").arg(family, error));
        }
    }
    QApplication::restoreOverrideCursor();
    addButton->setEnabled(true);
    adding = false;
    QString status = QStringLiteral("Added %1 font%2.").arg(added).arg(added == 1 ? QString() : QStringLiteral("s"));
    if (!failures.isEmpty())
        status += QStringLiteral("  Failed: %1").arg(failures.join(QStringLiteral(", ")));
    statusLabel->setText(status);
}
