// A row of the text dialog's font list: a family name with a sample picture
// drawn in its own font. Pictures are drawn lazily from a process-wide queue.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QListWidgetItem>
#include <QSize>

class FontListItem : public QListWidgetItem {
public:
    static constexpr int ItemType = QListWidgetItem::UserType;

    // Item data roles of the font list.
    static constexpr int CategoryRole = Qt::UserRole + 1;      // int
    static constexpr int RecentRole = Qt::UserRole + 2;        // bool
    static constexpr int LastRecentRole = Qt::UserRole + 3;    // bool: separator below
    static constexpr int CommercialRole = Qt::UserRole + 4;    // bool

    static const QSize iconSize; // 64 x 32
    static QColor iconPalBase;
    static QIcon defaultIcon;
    static QList<FontListItem*> _toDoList;

    FontListItem(QListWidget* list, const QString& family);
    ~FontListItem() override;

    static void genDefaultIcon();
    static QIcon* _genIcon(const QFont& font);
    void genIcon();
    // Draws one waiting picture; false when nothing waits any more.
    static bool doWork();
    static bool paletteChanged();

    // Null shows the default picture.
    void setFontIcon(QIcon* icon);
    void queueIcon();
    bool showsDefaultIcon() const { return !icon_; }

private:
    QIcon* icon_ = nullptr;
};
