// The dialog in which the user gets a picture to carve from the AI relief
// service: a preview from a description, changes to it by a written
// instruction, or a picture of their own, cropped. "Make 3D" and "Make Line
// Art" accept it; the caller then starts a background job with the
// dialog's description, picture, service address and model. It shows what
// each request costs and reports the credit balance.
#pragma once

#include "web/NetworkManager.h"
#include "web/NetworkResponse.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QUrl>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class AiGeneratePatternDialog : public QDialog, public NetworkResponse {
    Q_OBJECT
public:
    static constexpr int RequestTimeout = 180;
    static constexpr int BalanceTimeout = 30;
    static constexpr int SaveNameLength = 48;

    explicit AiGeneratePatternDialog(QWidget* parent = nullptr);
    ~AiGeneratePatternDialog() override;

    // The picture request's watchdog (150 s); tests shorten it.
    static void setWatchdogMs(int ms);
    static int watchdogMs();

    QString subject() const;
    QString endpoint() const;
    QString model() const;
    QString style() const;
    QString shape() const;
    double sizeInches() const;
    QString aspect() const;
    QString imageB64() const { return m_imageB64; }
    QString imageUrl() const { return m_imageUrl; }
    QImage image() const { return m_image; }
    double balance() const { return m_balance; }
    bool busy() const { return m_busy; }
    // The last picture or change request's own keys, kept for its retry.
    VariantMap lastRequest() const { return m_lastRequest; }

    void setLineArtOffered(bool offered);

    // The larger dimension the description names in inches (0 for none),
    // with the width and height and the text without the size.
    static double parseSizeInches(const QString& text, double* width = nullptr, double* height = nullptr,
                                  QString* rest = nullptr);
    // The file name the save dialog proposes for a description.
    static QString proposedFileName(const QString& description);

    // The form's controls, for the main window's tests and the journey.
    QLineEdit* descriptionEdit() const { return m_description; }
    QLineEdit* changeEdit() const { return m_change; }
    QPushButton* generateButton() const { return m_generate; }
    QPushButton* changeButton() const { return m_apply; }
    QPushButton* make3dButton() const { return m_make3d; }
    QPushButton* lineArtButton() const { return m_lineArt; }
    QPushButton* cropButton() const { return m_crop; }
    QPushButton* saveButton() const { return m_save; }
    QLabel* statusLabel() const { return m_status; }
    QCheckBox* portraitBox() const { return m_portrait; }

    // What "Import Image…" does once the file is chosen.
    void importImageFile(const QString& path);

    void netFinished(QUrl url, QMap<QString, QVariant> reply) override;
    void netProgress(QUrl, qint64, qint64) override {}
    void netError(QUrl url, QString text) override;

signals:
    void balanceChanged(double tokens);

public slots:
    void onPreview();
    void onRefine();
    void onImportImage();
    void onCropImage();
    void onMake3d();
    void onLineArt();
    void onSave();
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class BalanceReceiver;

    void queryBalance();
    void balanceReply(const VariantMap& reply);
    void post2d(const VariantMap& request);
    void showImage(const QImage& image);
    void updatePreview();
    void setBusy(bool busy, const QString& message = QString());
    void updateBalance(const VariantMap& reply);
    void outOfCredits(const VariantMap& reply);
    bool secureEndpoint() const { return m_secure; }

    QLineEdit* m_description = nullptr;
    QLineEdit* m_change = nullptr;
    QComboBox* m_style = nullptr;
    QComboBox* m_shape = nullptr;
    QCheckBox* m_portrait = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_generate = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_crop = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_lineArt = nullptr;
    QPushButton* m_make3d = nullptr;

    QImage m_image;
    QString m_imageB64;
    QString m_imageUrl;
    QUrl m_url;
    bool m_secure = false;
    double m_balance = -1.0;
    bool m_busy = false;
    int m_requestCounter = 0;
    bool m_lineArtChosen = false;
    bool m_retried = false;
    VariantMap m_lastRequest;
    // The balance has a receiver of its own: its replies must never end a
    // picture request's busy state or repeat it.
    std::unique_ptr<BalanceReceiver> m_balanceReceiver;
};
