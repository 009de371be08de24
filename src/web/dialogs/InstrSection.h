// The instruction sections of a project offered on the store: the steps, the
// final section and the appendix pages, each with a text and captioned
// pictures, their editor and the list that orders them, and the JSON record
// of a section with its pictures as JPEG parts of the upload.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

class PublishPatternDialog;
class QHttpMultiPart;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

struct InstrPicture {
    QImage image;
    QString caption;
};

struct InstrSection {
    QString title;
    QString text;
    QString hint; // the text field's placeholder; never sent
    QList<InstrPicture> pictures;

    bool hasContent() const { return !text.isEmpty() || !pictures.isEmpty(); }
};

namespace InstrRecord {
// The largest side a picture is sent at.
constexpr int MaxSide = 1600;
// {"images", "text", "title"}: each non-empty picture is scaled to fit
// 1600 x 1600, sent as JPEG part "img_<counter>" ("img_<counter>.jpg") into
// `body` at once, and the counter grows by one.
QJsonObject section(const InstrSection& section, QHttpMultiPart* body, int& counter);
// The picture as it is sent: at most 1600 on a side, RGB, JPEG quality 88.
QByteArray jpeg(const QImage& image);
} // namespace InstrRecord

class InstrSectionEditor : public QWidget {
    Q_OBJECT
public:
    InstrSectionEditor(PublishPatternDialog* dialog, bool withTitle, const QString& titlePlaceholder,
                       const QString& assistFieldType, QWidget* parent = nullptr);

    void setSection(const InstrSection& section);
    InstrSection section(const QString& hint) const;
    void addPicture(const QImage& image, const QString& caption);

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* textField() const { return m_text; }
    QListWidget* pictureList() const { return m_pictures; }

signals:
    void titleEdited(const QString& title);

private:
    void assist();
    void addPictures();

    PublishPatternDialog* m_dialog;
    QString m_fieldType;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_assist = nullptr;
    QListWidget* m_pictures = nullptr;
};

class InstrSectionList : public QWidget {
    Q_OBJECT
public:
    InstrSectionList(PublishPatternDialog* dialog, const QString& itemWord, const QString& titlePlaceholder,
                     const QString& assistFieldType, QList<InstrSection> initial, QWidget* parent = nullptr);

    QString rowText(int index, const QString& title) const;
    void commitCurrent();
    void reload(int row);

    const QList<InstrSection>& sections() const { return m_sections; }
    int current() const { return m_current; }
    QListWidget* rows() const { return m_rows; }
    InstrSectionEditor* editor() const { return m_editor; }

    void add();
    void remove();
    void moveUp();
    void moveDown();

private:
    void showRow(int row);

    QString m_itemWord;
    QList<InstrSection> m_sections;
    int m_current = -1;
    QListWidget* m_rows = nullptr;
    InstrSectionEditor* m_editor = nullptr;
};
