/*
 * Keeps a file's raw tags behind a toggle and, while it is open, lists those that match a search
 * field. The items, the open flag and the search text are held as members: the setters and the
 * signal handlers change these first and then call refresh(), which brings the widgets into line
 * with them. The list is filled only while the section is open.
 */
#include "details/InspectorTagsSection.h"

#include "details/MetadataSummary.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

InspectorTagsSection::InspectorTagsSection(QWidget *parent)
    : QWidget(parent), m_toggle(new QToolButton(this)), m_searchField(new QLineEdit(this)),
      m_tagList(new QListWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setAutoRaise(true);
    m_toggle->setCheckable(true);
    m_toggle->setObjectName(QStringLiteral("allTags"));
    column->addWidget(m_toggle);
    m_searchField->setPlaceholderText(QStringLiteral("Найти поле или значение"));
    m_searchField->setClearButtonEnabled(true);
    column->addWidget(m_searchField);
    m_tagList->setWordWrap(true);
    m_tagList->setUniformItemSizes(false);
    m_tagList->setMinimumHeight(220);
    m_tagList->setTextElideMode(Qt::ElideNone);
    m_tagList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    column->addWidget(m_tagList);
    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) {
        m_showTags = on;
        refresh();
    });
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_tagSearch = text;
        refresh();
    });
}

void InspectorTagsSection::setTags(const QList<MetadataItem> &items)
{
    m_items = items;
    refresh();
}

void InspectorTagsSection::reset()
{
    m_tagSearch.clear();
    m_showTags = false;
    refresh();
}

void InspectorTagsSection::refresh()
{
    const bool shown = !m_items.isEmpty();
    setVisible(shown);
    if (!shown)
        return;
    m_toggle->setText(MetadataSummary::allTagsTitle(m_items));
    m_toggle->setArrowType(m_showTags ? Qt::DownArrow : Qt::RightArrow);
    {
        // setChecked() emits toggled when the state changes, and that handler calls refresh().
        // Blocked, closing an open section from reset() does not run refresh() inside itself.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(m_showTags);
    }
    // QLineEdit::setText() moves the cursor to the end, so the text is written only when it
    // differs, as after reset(), and not while the user types in the middle of it.
    if (m_searchField->text() != m_tagSearch)
        m_searchField->setText(m_tagSearch);
    m_searchField->setVisible(m_showTags);
    m_tagList->setVisible(m_showTags);
    m_tagList->clear();
    if (!m_showTags)
        return;
    // Items are plain text; the list view draws only the rows in view.
    for (const MetadataItem &item : MetadataSummary::matchingTags(m_items, m_tagSearch))
        m_tagList->addItem(MetadataSummaryRow{item.key, item.value}.text());
}
