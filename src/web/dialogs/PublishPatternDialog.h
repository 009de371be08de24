// The dialog that offers one item on the store site: a pattern from the
// pattern library, a template from the template picker, or the open project.
// The kind, fixed by the constructor, decides the texts, the fields, the
// parts of the one multipart upload and the store path. It talks to the store
// through a network access manager of its own, so closing it abandons every
// request; answers are capped at 1 MiB, the tag list is given up after 15 s,
// the writing assistant after 60 s and the upload after 60 s without progress.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>

class InstrSectionEditor;
class InstrSectionList;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHttpMultiPart;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QVBoxLayout;
struct TemplateInfo;

class PublishPatternDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Pattern, Template, Project };

    PublishPatternDialog(QByteArray bytes, QImage thumbnail, QString title, QWidget* parent);
    PublishPatternDialog(QByteArray bytes, QImage thumbnail, const TemplateInfo& info, QWidget* parent);
    PublishPatternDialog(QByteArray bytes, QString projectFileName, QImage thumbnail, QString title,
                         QStringList bitLines, QStringList boardLines, std::function<QImage()> pictureSource,
                         QWidget* parent);
    ~PublishPatternDialog() override;

    Kind kind() const { return m_kind; }
    QString noun() const;
    QString titleText() const;
    double price() const;
    QStringList selectedTags() const;
    bool hasPictureSource() const { return bool(m_pictureSource); }
    QImage takePicture() const { return m_pictureSource ? m_pictureSource() : QImage(); }
    void setBusy(bool busy);

    // One request to the store's writing assistant; `onResult` gets its text.
    // The button shows "Working…" until the answer (or the time-out).
    void runAiAssist(QPushButton* button, const QString& fieldType, const QString& existingText,
                     const QString& context, std::function<void(const QString&)> onResult);

    // Limits in milliseconds (tests shorten them): the tag list, the
    // assistant, and the upload's longest time without progress.
    static void setLimits(int tagsMs, int assistMs, int uploadStallMs);

public slots:
    void doPublish();
    void aiAssistDescription();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void build(const QString& title);
    void buildInstructions(QTabWidget* tabs);
    bool appendProjectParts(QHttpMultiPart* body);
    void loadTags();
    void tagsArrived(int status, const QByteArray& body);
    void updateTagSummary();
    void showTagFallback();
    void publishAnswered(int status, const QByteArray& body, const QString& error);
    void endBusy();
    QString itemSize() const;
    // Sends a request through the dialog's own access manager and hands its
    // end to `done` once: the status (0 after a failed transfer, a time-out
    // or an answer past the cap), the body and the transport's text.
    QNetworkReply* send(QNetworkReply* reply, int limitMs, bool stallOnly,
                        std::function<void(int, const QByteArray&, const QString&)> done);

    Kind m_kind;
    QByteArray m_bytes;
    QImage m_thumbnail;
    QString m_projectFileName;
    QByteArray m_manifest;
    QString m_initialDescription;
    QStringList m_bitLines, m_boardLines;
    std::function<QImage()> m_pictureSource;

    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_upload;

    QLineEdit* m_title = nullptr;
    QCheckBox* m_free = nullptr;
    QDoubleSpinBox* m_price = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPushButton* m_assist = nullptr;
    QComboBox* m_tags = nullptr;
    QStandardItemModel* m_tagModel = nullptr;
    QLabel* m_tagSummary = nullptr;
    QLineEdit* m_keywords = nullptr;
    QVBoxLayout* m_tagCell = nullptr;
    QCheckBox* m_rights = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_publish = nullptr;

    QListWidget* m_files = nullptr;
    QPlainTextEdit* m_bits = nullptr;
    QPlainTextEdit* m_boards = nullptr;
    QPlainTextEdit* m_other = nullptr;
    InstrSectionList* m_steps = nullptr;
    InstrSectionEditor* m_final = nullptr;
    InstrSectionList* m_appendixes = nullptr;
};
