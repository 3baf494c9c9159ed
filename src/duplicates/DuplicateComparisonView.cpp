/*
 * Puts two members of a duplicate group side by side, each with a picker, a zoomable image, a size
 * line and a path. Both sides hold the same list of members and keep their choice in m_sides. A
 * choice goes through choose(), which records the id, to showMember(), which throws away that
 * side's details and builds new ones. The pickers stay for the life of the view.
 */
#include "duplicates/DuplicateComparisonView.h"

#include "duplicates/ComparisonImageView.h"
#include "duplicates/DuplicateFilePath.h"
#include "duplicates/DuplicateTexts.h"
#include "duplicates/DuplicateWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DuplicateComparisonView::DuplicateComparisonView(const DuplicateGroup &group, Images &images,
                                                 std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent), m_group(group), m_images(images)
{
    setFont(DuplicateWidgets::font(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Сравнение фотографий"), this);
    title->setFont(DuplicateWidgets::font(25, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Готово"), this);
    // `dismiss` is called without a check, so the caller must pass a function that is set.
    connect(done, &QPushButton::clicked, this, [dismiss] { dismiss(); });
    header->addWidget(done);
    column->addLayout(header);

    // A mouse without a touchpad zooms with Ctrl and the wheel, as in the viewer; the hint says so.
    m_help = new QLabel(QStringLiteral("Разведи пальцы или крути колесо мыши с Ctrl для увеличения внутри "
                                       "каждого изображения; перетаскивай для просмотра деталей. Двойной "
                                       "щелчок возвращает общий вид."),
                        this);
    m_help->setWordWrap(true);
    m_help->setFont(DuplicateWidgets::font(14));
    m_help->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_help);

    auto *panels = new QHBoxLayout;
    panels->setSpacing(18);
    // value(0) gives a default member for an empty group instead of reading past the end. With
    // three members the sides start on the first and second; a group of one leaves the right side
    // without a choice.
    m_sides[0].selected = group.members.value(0).id;
    m_sides[1].selected = group.members.size() > 1 ? group.members[1].id : QString();
    for (int side = 0; side < 2; ++side) {
        auto *panel = new QWidget(this);
        buildPanel(side, panel);
        panels->addWidget(panel, 1);
    }
    column->addLayout(panels, 1);
}

void DuplicateComparisonView::buildPanel(int side, QWidget *panel)
{
    Side &s = m_sides[side];
    // The picker row must stay at index 0 of this column, since showMember() treats whatever is at
    // index 1 as the part it may replace.
    s.column = new QVBoxLayout(panel);
    s.column->setContentsMargins(0, 0, 0, 0);
    s.column->setSpacing(10);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(QStringLiteral("Фотография"), panel));
    s.picker = new QComboBox(panel);
    s.picker->setAccessibleName(QStringLiteral("Фотография"));
    for (const DuplicateMember &member : m_group.members)
        s.picker->addItem(DuplicateTexts::fileName(member.path), member.id);
    s.picker->setCurrentIndex(s.picker->findData(s.selected));
    pickerRow->addWidget(s.picker, 1);
    s.column->addLayout(pickerRow);
    connect(s.picker, &QComboBox::activated, this,
            [this, side](int index) { choose(side, m_sides[side].picker->itemData(index).toString()); });
    showMember(side);
}

// Choosing the member already shown does nothing, so its zoom survives. Both sides may show the
// same member.
void DuplicateComparisonView::choose(int side, const QString &id)
{
    Side &s = m_sides[side];
    if (id == s.selected)
        return;
    s.selected = id;
    const int index = s.picker->findData(id);
    // When the user made the choice, the picker is already there. For a call from code it is moved
    // here, which does not raise `activated` and so does not come back to this method.
    if (index != s.picker->currentIndex())
        s.picker->setCurrentIndex(index);
    showMember(side);
}

void DuplicateComparisonView::showMember(int side)
{
    Side &s = m_sides[side];
    // The image view, the size line and the path are children of `details` and go with it, so the
    // image pointer must be cleared too. Deleting the widget also takes it out of the column,
    // leaving just the picker row there.
    delete s.details;
    s.details = nullptr;
    s.image = nullptr;
    const auto found = std::find_if(m_group.members.cbegin(), m_group.members.cend(),
                                    [&s](const DuplicateMember &member) { return member.id == s.selected; });
    if (found == m_group.members.cend()) {
        // The stretch holds the picker at the top when there is nothing to show under it.
        s.column->addStretch(1);
        return;
    }
    // A new image view for each choice: the zoom and offset start afresh.
    s.details = new QWidget(s.picker->parentWidget());
    auto *details = new QVBoxLayout(s.details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(10);
    // The `true` makes the view ask for the original after the thumbnail, without a check here
    // whether the file's folder is online.
    s.image = new ComparisonImageView(*found, true, m_images, s.details);
    details->addWidget(s.image, 1);
    auto *size = new QLabel(DuplicateTexts::sizeLine(*found), s.details);
    // Shown as plain text, so that no character in the line is taken for markup.
    size->setTextFormat(Qt::PlainText);
    size->setFont(DuplicateWidgets::font(14));
    details->addWidget(size);
    details->addWidget(new DuplicateFilePath(found->path, s.details));
    // Drop a stretch left by a side that showed its picker alone.
    if (s.column->count() > 1)
        delete s.column->takeAt(1);
    s.column->addWidget(s.details, 1);
}
