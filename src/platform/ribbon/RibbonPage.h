// One page of the ribbon: a titled row of button groups.
#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class RibbonBar;
class RibbonGroup;

class RibbonPage : public QWidget {
    Q_OBJECT
public:
    RibbonPage(RibbonBar* bar, const QString& title);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    RibbonGroup* addGroup(const QString& title);
    QList<RibbonGroup*> groups() const { return m_groups; }

    // Whether the page has a tab; a hidden page cannot be current. (The
    // widget's own visibility belongs to the page stack.)
    void setPageVisible(bool visible);
    bool isPageVisible() const { return m_pageVisible; }

protected:
    void changeEvent(QEvent* event) override;

private:
    RibbonBar* m_bar;
    QString m_title;
    QHBoxLayout* m_row;
    QList<RibbonGroup*> m_groups;
    bool m_pageVisible = true;
};
