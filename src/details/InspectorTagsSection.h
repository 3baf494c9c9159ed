#pragma once

#include "model/MetadataItem.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QToolButton;

// The inspector's "all of the file's metadata" section: a toggle titled with the count, and when
// open a search field and the list of tags that match it. Shown only for a file with tags.
class InspectorTagsSection : public QWidget
{
    Q_OBJECT
public:
    explicit InspectorTagsSection(QWidget *parent = nullptr);

    // The tags of the shown photo's file; none hides the section.
    void setTags(const QList<MetadataItem> &items);
    // Another photo starts closed and unsearched.
    void reset();

    bool showTags() const { return m_showTags; }
    QString tagSearch() const { return m_tagSearch; }
    QListWidget *tagList() const { return m_tagList; }
    QLineEdit *tagSearchField() const { return m_searchField; }

private:
    void refresh();

    QList<MetadataItem> m_items;
    bool m_showTags = false;
    QString m_tagSearch;
    QToolButton *m_toggle;
    QLineEdit *m_searchField;
    QListWidget *m_tagList;
};
