// The template gallery: a row of large tiles to start a new project from.
// Its tile pictures are shared with the template picker and its store page.
#pragma once

#include "templates/TemplateInfo.h"

#include <QDialog>
#include <QIcon>
#include <QList>

class QImage;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPalette;
class QPushButton;

class TemplateGalleryDialog : public QDialog {
    Q_OBJECT
public:
    // The kinds of choice: a blank board, a template, a generator template.
    enum Kind { BlankBoard = 0, OrdinaryTemplate = 1, GeneratorTemplate = 2 };

    // Reads the catalogue.
    explicit TemplateGalleryDialog(QWidget* parent = nullptr);
    // Over the given templates (a fresh scan replaces them when the picker
    // changed the catalogue).
    TemplateGalleryDialog(QWidget* parent, const QList<TemplateInfo>& templates);

    // The outcome, once accepted.
    int kind() const { return m_kind; }
    TemplateInfo chosen() const { return m_chosen; }
    double requestedWidthIn() const { return m_widthIn; }
    double requestedHeightIn() const { return m_heightIn; }

    // The tile picture of a template at 128 x 96.
    QIcon tileIcon(const TemplateInfo& info) const;

    // A template's tile picture: its own picture, or a "No preview" plate for
    // a real template without one, or a drawn blank board. A size of 0 or less
    // becomes 192 x 144.
    static QIcon iconFor(const TemplateInfo& info, const QPalette& palette, int width = 192, int height = 144);
    // The image scaled to fit and centred on a transparent picture of the size.
    static QIcon iconFromImage(const QImage& image, const QPalette& palette, int width = 192, int height = 144);

private slots:
    void populateTemplates();
    void templateChanged();
    void templateActivated(QListWidgetItem* item);
    void createPressed();

private:
    struct Group {
        QString name;
        QList<TemplateInfo> items;
        bool generator = false;
    };

    void build();
    const Group* groupOf(QListWidgetItem* item) const;

    QList<TemplateInfo> m_templates;
    QList<Group> m_groups;
    QListWidget* m_list = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_create = nullptr;
    bool m_busy = false;
    int m_kind = BlankBoard;
    TemplateInfo m_chosen;
    double m_widthIn = 0;
    double m_heightIn = 0;
};
