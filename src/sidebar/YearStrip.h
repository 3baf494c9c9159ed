#pragma once

#include "sidebar/YearStripRules.h"
#include "store/CatalogWork.h"
#include "window/PhotosSection.h"

#include <QList>
#include <QWidget>

class MainWindowController;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The row of year buttons over the photos the grid would show without its year and place filters,
// with the help line under it. It only sets the window's year. The photos are counted on a pool thread,
// again only for a new catalog or other filters and never while the strip is hidden; the buttons stay
// as they are until the counts arrive and are made again only when the entries change.
class YearStrip : public QWidget
{
    Q_OBJECT
public:
    explicit YearStrip(MainWindowController &window, QWidget *parent = nullptr);

    const QList<YearStripRules::Entry> &entries() const { return m_entries; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    void refresh();
    // Whether counts are still being worked out.
    bool counting() const { return m_work.running(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What the counts were asked for: the catalog's index and the filters.
    struct CountedFor
    {
        QUuid revision;
        PhotosSection::YearFilter filter;

        friend bool operator==(const CountedFor &, const CountedFor &) = default;
    };

    void showEntries();
    void rebuild();

    MainWindowController &m_window;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QLabel *m_help;
    std::optional<CountedFor> m_countedFor;
    std::optional<YearStripRules::Counts> m_counts;
    QList<YearStripRules::Entry> m_entries;
    QList<QPushButton *> m_buttons;
    CatalogWork m_work;
};
