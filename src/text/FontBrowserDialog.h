// "Get More Fonts": lists the catalogue families of the web font service that
// are not installed yet, each with its picture from the preview sheet, shows a
// live sample of any text in the current family and downloads the chosen
// families so that they join the text tool's font list for good.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;

class FontBrowserDialog : public QDialog {
    Q_OBJECT
public:
    struct CatalogEntry {
        QString family;
        int category = 0;
        int index = 0; // position among the catalogue's data lines; picks the sheet cell
    };

    static constexpr int CellWidth = 64;
    static constexpr int CellHeight = 32;
    static constexpr int MaxListed = 600;
    static constexpr int PreviewDelayMs = 300;

    explicit FontBrowserDialog(QWidget* parent = nullptr);
    ~FontBrowserDialog() override;

    // What the text dialog's "Get More Fonts…" runs: the browser, modal over
    // `parent`; true when the user added at least one family.
    static bool run(QWidget* parent);

    void schedulePreview();
    QIcon renderSample(const QFont& font) const;
    QIcon previewIcon(int catalogueIndex) const;
    void showPreviewText(const QString& family, const QString& text);
    void fetchPreviewFont(const QString& family, const QString& text, int serial);
    bool downloadFont(const QString& family, QString* error);
    // Reads ":/Font Catalog", leaving out the installed families.
    void loadCatalog();
    // loadCatalog's work on a given catalogue text and set of installed
    // families (lower case).
    void readCatalog(const QByteArray& text, const QSet<QString>& installedLower);
    // Replaces the preview sheet (converted to 8-bit grayscale); a null image
    // leaves every row with the fallback picture.
    void setPreviewSheet(const QImage& sheet);

    // The style-sheet address asked for a preview: the family as in a
    // download, the text percent-encoded, so the service sends a font holding
    // only that text's glyphs.
    static QUrl previewUrl(const QString& family, const QString& text);
    // The first "url(...)" under the font-file host followed by
    // "format('truetype')"; empty when there is none.
    static QString previewFontAddress(const QString& styleSheet, const QString& fileHost);

    // Removes the font registered for the preview, if any.
    void dropPreviewFont();

public slots:
    void applyFilter();
    void addSelected();
    void previewTick();

public:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

public:

    // Widgets (the tests drive them).
    QLineEdit* searchEdit = nullptr;
    QComboBox* categoryBox = nullptr;
    QListWidget* familyList = nullptr;
    QLineEdit* previewEdit = nullptr;
    QLabel* previewLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* closeButton = nullptr;
    QTimer previewTimer;

    QList<CatalogEntry> catalog;
    QImage previewSheet;
    int sheetColumns = 0;
    QIcon fallbackIcon;
    QString previewKey;
    int previewSerial = 0;
    int previewFontId = -1;
    // The catalogue family whose preview font is registered.
    QString previewFamily;
    bool fontsAdded = false;

private:
    void _showMessage(const QString& text);
    void _previewFontArrived(const QByteArray& body, const QString& family, const QString& text, int serial);

    QNetworkAccessManager* network = nullptr;
    bool adding = false;
    bool closed = false;
};
