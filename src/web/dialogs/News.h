// The news popup: the news service's current article (a banner, an HTML body
// and one action button) laid over a parent window, with the reader's
// reaction to the article before reported with the next request. In check
// mode (at start-up) only an article newer than the one seen is shown; in
// show mode (the account dialog's Ctrl+N) the current one always is.
#pragma once

#include "web/NetworkManager.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

// The article's body: outside HTML, so it loads nothing (no picture, no
// style sheet, no file) and follows no link itself.
class NewsBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit NewsBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class News : public QWidget {
    Q_OBJECT
public:
    enum Buttons { CloseButton = 0, LinkButton = 1 };

    static const char* const articleKey; // "/Activity/NewsArticle"
    static const char* const actionKey;  // "/Activity/NewsAction"
    static const char* const BaseUrlKey; // "news/baseUrl"
    static const char* const DefaultBaseUrl;
    static const char* const ArticlePath; // "/api.php/Article"
    static constexpr int TimeoutSeconds = 15;
    static constexpr int PopupWidth = 620;
    // A banner is never decoded past this many pixels (or megabytes).
    static constexpr qint64 MaxBannerPixels = qint64(4096) * 4096;
    static constexpr int BannerAllocationMb = 128;
    // The most a banner may stand once scaled to the popup's width.
    static constexpr qint64 MaxBannerHeight = 1000;

    // Fetches the article and shows it over `parent`, or closes again; made
    // with new, it deletes itself when closed.
    News(bool show, QWidget* parent);
    // Shows a reply already at hand (no request): what the fetch does after
    // the service answered.
    News(QWidget* parent, const VariantMap& reply);
    ~News() override;

    // The request body of the given mode from the stored id and reaction.
    static VariantMap requestBody(bool show);
    static QUrl articleUrl();
    static QString _getKey(const QString& key);
    static void _setKey(const QString& key, const QString& value);
    static QString _sanitizeHtml(QString html);
    // A banner picture in any format the image reader knows; null for bytes
    // that do not decode or claim too many pixels.
    static QImage decodeBanner(const QByteArray& bytes);
    // Only https addresses leave the popup for the browser.
    static bool mayOpen(const QUrl& url);

    // What the tests look at.
    bool shown() const { return m_shown; }
    QLabel* banner() const { return m_banner; }
    NewsBrowser* body() const { return m_body; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* linkButton() const { return m_linkButton; }
    QUrl linkAddress() const { return m_link; }

public slots:
    void on_closePushButton_clicked();
    void on_linkPushButton_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fill(const VariantMap& reply);
    // Centred over the parent (at least 8 pixels from its top).
    void _place();
    void _recordAction(Buttons button);
    void _clearAction();
    QFrame* _makeWidget();
    void anchorClicked(const QUrl& url);

    QElapsedTimer m_clock;
    int m_width = PopupWidth;
    int m_height = 720;
    QWidget* m_parent = nullptr;
    QFrame* m_frame = nullptr;
    QUrl m_link;
    QLabel* m_banner = nullptr;
    NewsBrowser* m_body = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_linkButton = nullptr;
    bool m_shown = false;
};
