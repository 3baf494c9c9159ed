/*
 * Builds the sheet in which people are ticked for the joint-photos filter, and keeps its list,
 * chips and counters in step with the set held by ContentView. The picker has no copy of that set:
 * ticks, chip buttons and the reset button write through setJointPeople, and the widgets follow
 * when the view reports jointPeople as changed. A new search text rebuilds the list alone, while
 * new store data refreshes the chips and counters too. The row delegate asks the picker for round
 * face pictures, and a fetched one ends in a repaint.
 */
#include "sidebar/JointPeoplePicker.h"

#include "kit/PaletteSymbols.h"
#include "sidebar/EditorSheetParts.h"
#include "sidebar/JointPeopleRules.h"
#include "sidebar/SidebarSymbols.h"
#include "store/Images.h"
#include "store/Store.h"
#include "window/ContentView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kPicture = 36;
constexpr int kThumbRole = Qt::UserRole + 1;
constexpr int kCountRole = Qt::UserRole + 2;

// A row: the check box, the round picture when the person owns a face, the name, and the number of
// photos at the right edge. Pictures are asked for only for rows that are painted.
class PersonRowDelegate : public QStyledItemDelegate
{
public:
    explicit PersonRowDelegate(JointPeoplePicker &picker) : QStyledItemDelegate(&picker), m_picker(picker) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least 40 pixels high, the picture's 36 plus 4, so a person without a face
        // gets the same height as one with a picture unless the font needs more.
        size.setHeight(std::max(size.height(), kPicture + 4));
        return size;
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString thumb = index.data(kThumbRole).toString();
        if (thumb.isEmpty())
            return;
        QPixmap picture = m_picker.picture(thumb);
        // Until the picture is there, a transparent one of the same size holds its place, so the
        // name doesn't move when the real one arrives.
        if (picture.isNull()) {
            picture = QPixmap(kPicture, kPicture);
            picture.fill(Qt::transparent);
        }
        option->icon = QIcon(picture);
        option->decorationSize = QSize(kPicture, kPicture);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString count = index.data(kCountRole).toString();
        // The base class paints into a rectangle shortened by this width, so a long name can't run
        // under the number. A count 40 pixels wide takes 52: it is drawn 6 from the right edge,
        // which leaves 6 between it and the name.
        const int width = option.fontMetrics.horizontalAdvance(count) + 12;
        QStyleOptionViewItem narrowed = option;
        narrowed.rect.setRight(option.rect.right() - width);
        QStyledItemDelegate::paint(painter, narrowed, index);
        painter->save();
        QColor secondary = option.palette.color(QPalette::Text);
        secondary.setAlphaF(0.55f);
        painter->setPen(secondary);
        painter->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, count);
        painter->restore();
    }

private:
    JointPeoplePicker &m_picker;
};

QPixmap circle(const QImage &image)
{
    // 72 by 72 device pixels at ratio 2 give 36 by 36 logical units to paint in, which stay sharp
    // on dense screens.
    QPixmap pixmap(kPicture * 2, kPicture * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, kPicture, kPicture));
    painter.setClipPath(clip);
    // The image is scaled to cover the square and centred, so the clip cuts its longer side. An
    // image of 200 by 100 becomes 72 by 36 and starts at x = (36 - 72) / 2 = -18, losing 18 units
    // on either side.
    const QSizeF size = QSizeF(image.size()).scaled(kPicture, kPicture, Qt::KeepAspectRatioByExpanding);
    painter.drawImage(
        QRectF((kPicture - size.width()) / 2, (kPicture - size.height()) / 2, size.width(), size.height()),
        image);
    return pixmap;
}

} // namespace

JointPeoplePicker::JointPeoplePicker(ContentView &view, Store &store, QDialog &sheet)
    : m_view(view), m_store(store)
{
    setObjectName(QStringLiteral("jointPeoplePicker"));
    QVBoxLayout *column = EditorSheetParts::column(*this, 16);
    column->addWidget(EditorSheetParts::title(*this, QStringLiteral("Совместные фотографии"), 26));
    column->addWidget(EditorSheetParts::secondary(
        *this, QStringLiteral("Выбери людей: останутся снимки, на которых подтверждены все выбранные имена. "
                              "Предложения имён не учитываются.")));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("joint-people-search"));
    m_search->setPlaceholderText(QStringLiteral("Найти человека"));
    m_search->setAccessibleName(QStringLiteral("Найти человека"));
    m_search->setFixedHeight(28);
    m_search->setClearButtonEnabled(true);
    // fillPeople uses m_people, which is created only further down, so the search text must not be
    // set before that.
    connect(m_search, &QLineEdit::textChanged, this, &JointPeoplePicker::fillPeople);
    column->addWidget(m_search);

    m_people = new QListWidget(this);
    m_people->setObjectName(QStringLiteral("jointPeopleList"));
    m_people->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_people->setIconSize(QSize(kPicture, kPicture));
    m_people->setSpacing(6);
    // The list doesn't take ownership of a delegate; the picker deletes it as its parent.
    m_people->setItemDelegate(new PersonRowDelegate(*this));
    // The new set is derived from the complete one in the view, not from the rows, so people
    // hidden by the search stay chosen when another is ticked.
    connect(m_people, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_view.setJointPeople(JointPeopleRules::ticked(
            m_view.jointPeople(), item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked));
    });
    column->addWidget(m_people, 1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("jointPeopleChosen"));
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(12, 12, 12, 12);
    panelColumn->setSpacing(8);
    m_chosenTitle = new QLabel(panel);
    QFont semibold = m_chosenTitle->font();
    semibold.setWeight(QFont::DemiBold);
    m_chosenTitle->setFont(semibold);
    panelColumn->addWidget(m_chosenTitle);
    m_empty = EditorSheetParts::secondary(*panel, QStringLiteral("Пока никто не выбран"));
    panelColumn->addWidget(m_empty);
    m_chipScroll = new QScrollArea(panel);
    m_chipScroll->setFixedHeight(100);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *chipColumn = new QWidget;
    m_chips = new QVBoxLayout(chipColumn);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(8);
    m_chips->setAlignment(Qt::AlignTop);
    m_chipScroll->setWidget(chipColumn);
    panelColumn->addWidget(m_chipScroll);
    column->addWidget(panel);

    auto *row = new QHBoxLayout;
    m_reset = new QPushButton(QStringLiteral("Сбросить"), this);
    // Push buttons in a dialog are auto-default unless told otherwise; turning it off leaves Enter
    // to the button that closes the sheet.
    m_reset->setAutoDefault(false);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_view.setJointPeople({}); });
    row->addWidget(m_reset);
    m_count = new QLabel(this);
    row->addWidget(m_count);
    row->addStretch(1);
    m_show = new QPushButton(QStringLiteral("Показать фотографии"), this);
    m_show->setDefault(true);
    connect(m_show, &QPushButton::clicked, &sheet, &QDialog::accept);
    row->addWidget(m_show);
    column->addLayout(row);

    connect(&view, &ContentView::changed, this, [this](ContentView::Field field) {
        if (field == ContentView::Field::jointPeople)
            selectionChanged();
    });
    connect(&store, &Store::dataChanged, this, [this] {
        fillPeople();
        selectionChanged();
    });
    // No signal has come yet, so the first fill is made by hand and shows the people already
    // chosen.
    fillPeople();
    selectionChanged();
}

// Looks in the picker's own hash of finished circles, then in the shared cache, and only then
// starts a fetch. Finished circles stay in the hash as long as the picker lives, so later paints
// don't cut them again.
QPixmap JointPeoplePicker::picture(const QString &thumb)
{
    if (const auto found = m_pictures.constFind(thumb); found != m_pictures.cend())
        return *found;
    if (const auto image = Images::shared().cached(thumb)) {
        m_pictures.insert(thumb, circle(*image));
        return m_pictures.value(thumb);
    }
    if (!m_requested.contains(thumb)) {
        // Painting can call this many times while the fetch runs; noting the name before asking
        // keeps it to one fetch. A null answer stores nothing, and this picker doesn't ask again.
        m_requested.insert(thumb);
        Images::shared().fetch(thumb, Images::defaultMaximum, this, [this, thumb](const QImage &image) {
            if (image.isNull())
                return;
            m_pictures.insert(thumb, circle(image));
            m_people->viewport()->update();
        });
    }
    return {};
}

// Brings ticks, chips, title, counter and visibility in line with the view's set. Without the
// blocker each corrected tick would go back to the view through itemChanged; the inner block lifts
// it before the chips are rebuilt.
void JointPeoplePicker::selectionChanged()
{
    {
        // The ticks follow the set in place: rebuilding the list would drop the item being ticked.
        const QSignalBlocker quiet(m_people);
        const QSet<QString> &selection = m_view.jointPeople();
        for (int row = 0; row < m_people->count(); ++row) {
            QListWidgetItem *item = m_people->item(row);
            const auto state =
                selection.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked;
            if (item->checkState() != state)
                item->setCheckState(state);
        }
    }
    fillChips();
    const QSet<QString> &selection = m_view.jointPeople();
    m_chosenTitle->setText(JointPeopleRules::chosenTitle(selection));
    m_count->setText(JointPeopleRules::countText(selection));
    m_empty->setVisible(selection.isEmpty());
    m_chipScroll->setVisible(!selection.isEmpty());
}

void JointPeoplePicker::fillPeople()
{
    // An item made with the list as its parent is inserted at once, so the setData calls after
    // that would raise itemChanged. The item is still unticked then, and the handler would take a
    // chosen person out of the selection.
    const QSignalBlocker quiet(m_people);
    const int scroll = m_people->verticalScrollBar() ? m_people->verticalScrollBar()->value() : 0;
    m_people->clear();
    for (const auto &entry :
         JointPeopleRules::people(m_store.index(), m_search->text(), m_view.jointPeople())) {
        auto *item = new QListWidgetItem(entry.person.name, m_people);
        item->setData(Qt::UserRole, entry.person.id);
        // Without a thumbnail the role stays unset, reads as an empty string in the delegate, and
        // the row gets no icon.
        if (entry.thumb)
            item->setData(kThumbRole, *entry.thumb);
        item->setData(kCountRole, QString::number(entry.photoCount) + QStringLiteral(" фото"));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_people->verticalScrollBar()->setValue(scroll);
}

// Replaces all chips. A chip is its button's parent, so the button list is enough to find the old
// ones. They are hidden first because deleteLater keeps them alive until control is back in the
// event loop, and they would show beside the new chips.
void JointPeoplePicker::fillChips()
{
    // A chip's own button may be the one being clicked.
    for (QPushButton *button : std::as_const(m_chipButtons)) {
        button->parentWidget()->hide();
        button->parentWidget()->deleteLater();
    }
    m_chipButtons.clear();
    for (const Person &person : JointPeopleRules::chips(m_store.index(), m_view.jointPeople())) {
        auto *chip = new QWidget;
        chip->setAutoFillBackground(true);
        QPalette tinted = chip->palette();
        QColor accent = tinted.color(QPalette::Highlight);
        accent.setAlphaF(0.08f);
        tinted.setColor(QPalette::Window, accent);
        chip->setPalette(tinted);
        auto *line = new QHBoxLayout(chip);
        line->setContentsMargins(8, 8, 8, 8);
        auto *name = new QLabel(person.name, chip);
        name->setTextFormat(Qt::PlainText);
        line->addWidget(name);
        line->addStretch(1);
        auto *remove = new QPushButton(QStringLiteral("Убрать"), chip);
        PaletteSymbols::follow(*remove, [remove] {
            remove->setIcon(
                SidebarSymbols::removeIcon(16, PaletteSymbols::ink(*remove, QPalette::WindowText)));
        });
        remove->setFlat(true);
        remove->setAutoDefault(false);
        remove->setAccessibleName(QStringLiteral("Убрать из выбранных: ") + person.name);
        // The handler outlives the list this person comes from, so it captures a copy of the id
        // instead of the reference.
        const QString id = person.id;
        connect(remove, &QPushButton::clicked, this, [this, id] {
            m_view.setJointPeople(JointPeopleRules::ticked(m_view.jointPeople(), id, false));
        });
        line->addWidget(remove);
        m_chips->addWidget(chip);
        m_chipButtons.append(remove);
    }
}
