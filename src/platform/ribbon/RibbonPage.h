// One page of the ribbon: a titled row of button groups.
#pragma once

#include <QList>
#include <QWidget>

#include <optional>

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

    // Fits the row of groups to the page's width without cutting a label:
    // groups from the right take compact buttons, and where that is not
    // enough, collapse (from the right) into single buttons. The page is
    // never narrower than its row with every group collapsed.
    void fitGroups();

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int rowWidth();
    size_t rowState() const;

    RibbonBar* m_bar;
    QString m_title;
    QHBoxLayout* m_row;
    QList<RibbonGroup*> m_groups;
    bool m_pageVisible = true;
    bool m_fitting = false;
    // What the row's width depended on when it was last measured. Measuring
    // refreshes every widget's size hints, which asks for a layout again:
    // a request that finds the same state is our own and is not a reason to
    // measure once more (the page would otherwise be measured for as long as
    // it is shown, keeping the window busy).
    std::optional<size_t> m_measuredState;
    int m_leastWidth = -1;  // the row's width with every group collapsed
    int m_fittedWidth = -1; // the width the groups were last fitted to
};
