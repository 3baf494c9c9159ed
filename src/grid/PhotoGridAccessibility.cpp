/*
 * Lets assistive technologies walk the photo grid through Qt's accessibility interfaces. The
 * factory gives the grid's viewport a list interface whose children are worked out from the layout
 * and scroll position at every call; a child is a card, and the card's one child is its check box.
 * Card parts store a photo id rather than a position or frame and ask the grid for the rest. They
 * are shared through a static registry keyed by grid, which drops a grid's parts when it is
 * destroyed. Actions emit the grid's own signals, so its click handlers serve them too.
 */
#include "grid/PhotoGridAccessibility.h"

#include "grid/PhotoCardGeometry.h"
#include "grid/PhotoCardPainter.h"
#include "grid/PhotoGridView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace {

// The factory compares the viewport's object name with this text, so both must change together or
// the grid loses its list of cards.
constexpr const char *gridViewportName = "photoGridViewport";

// Turns content coordinates into screen coordinates by taking off the scrolled origin: a card at
// content y 1000 in a view scrolled to 900 lands at viewport y 100, which mapToGlobal then shifts
// to the screen. The int casts drop fractions.
QRect globalRect(const PhotoGridView *grid, const ViewRect &content)
{
    const ViewRect visible = grid->visibleContent();
    const QPoint topLeft =
        grid->viewport()->mapToGlobal(QPoint(int(content.x - visible.x), int(content.y - visible.y)));
    return QRect(topLeft, QSize(int(content.width), int(content.height)));
}

// One part of a card (the card itself or its check box), found again by photo id on every question, so
// it stays right while the grid scrolls and relayouts.
class PhotoCardAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PhotoCardAccessible(PhotoGridView *grid, const QString &id, bool checkBox)
        : m_grid(grid), m_id(id), m_checkBox(checkBox)
    {
    }

    // The QPointer turns null once the grid is gone, and it has to be tested first because index()
    // dereferences it.
    bool isValid() const override { return m_grid && index() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        if (!m_grid)
            return nullptr;
        // The tree is viewport, card, check box: a box answers with its card, and a card with the
        // viewport's interface.
        if (m_checkBox)
            return card(false);
        return QAccessible::queryAccessibleInterface(m_grid->viewport());
    }
    QAccessibleInterface *child(int i) const override { return !m_checkBox && i == 0 ? card(true) : nullptr; }
    int childCount() const override { return m_checkBox ? 0 : 1; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Comparing pointers works because cached() hands out the same interface for the same part
        // for as long as Qt knows it.
        return !m_checkBox && child == card(true) ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        const QString name = PhotoCardPainter::fileName(photo());
        return (m_checkBox ? QStringLiteral("Отметить ") : QStringLiteral("Фотография ")) + name;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const qsizetype i = index();
        const ViewRect frame = m_grid->layout().cardFrame(i);
        if (!m_checkBox)
            return globalRect(m_grid, frame);
        return globalRect(
            m_grid, PhotoCardGeometry(frame, m_grid->cardSize(), m_grid->layout().needsReview(i)).checkBox());
    }
    QAccessible::Role role() const override
    {
        return m_checkBox ? QAccessible::CheckBox : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // One fact read two ways: a photo in the checked set is "checked" on its box and
        // "selected" on its card.
        const bool checked = m_grid->checkedPhotos().contains(m_id);
        if (m_checkBox) {
            state.checkable = true;
            state.checked = checked;
        } else {
            state.selectable = true;
            state.multiSelectable = true;
            state.selected = checked;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the second base has to happen before the pointer becomes void *, since that
        // base lies at another address than the first and the caller converts straight back to the
        // action interface.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {m_checkBox ? toggleAction() : pressAction()}; }
    void doAction(const QString &action) override
    {
        if (!isValid())
            return;
        // The signal carries the wanted state, hence the negation. A card's press sends no
        // modifiers, so the controller opens the photo instead of treating it as a selecting
        // click.
        if (m_checkBox && action == toggleAction())
            Q_EMIT m_grid->checkBoxToggled(photo(), !m_grid->checkedPhotos().contains(m_id));
        else if (!m_checkBox && action == pressAction())
            Q_EMIT m_grid->thumbnailClicked(photo(), {});
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    static QAccessibleInterface *cached(PhotoGridView *grid, const QString &id, bool checkBox)
    {
        // One interface per card part, kept while the grid lives, as Qt's cache expects.
        const QString key = id + (checkBox ? QStringLiteral("\n1") : QStringLiteral("\n0"));
        auto &parts = registry()[grid];
        // The registry holds Qt's ids, not pointers. A missing key gives 0 and an id Qt no longer
        // knows gives null; either way a new interface is registered below and its id replaces the
        // old entry.
        if (QAccessible::Id known = parts.value(key))
            if (QAccessibleInterface *found = QAccessible::accessibleInterface(known))
                return found;
        auto *created = new PhotoCardAccessible(grid, id, checkBox);
        parts.insert(key, QAccessible::registerAccessibleInterface(created));
        return created;
    }
    // take() removes the grid's whole map from the registry while handing it over, so a later grid
    // at the same address starts with no parts.
    static void forget(PhotoGridView *grid)
    {
        for (QAccessible::Id id : registry().take(grid))
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    static QHash<PhotoGridView *, QHash<QString, QAccessible::Id>> &registry()
    {
        static QHash<PhotoGridView *, QHash<QString, QAccessible::Id>> parts;
        return parts;
    }
    QAccessibleInterface *card(bool checkBox) const { return cached(m_grid, m_id, checkBox); }
    qsizetype index() const { return m_grid->indexOf(m_id); }
    // value() gives a default Photo when the id is no longer in the list, where plain indexing
    // would run out of range.
    Photo photo() const { return m_grid->photos().value(index()); }

    QPointer<PhotoGridView> m_grid;
    QString m_id;
    bool m_checkBox;
};

// The grid's viewport: a list of the cards that are laid out in view.
class PhotoGridViewportAccessible : public QAccessibleWidget
{
public:
    explicit PhotoGridViewportAccessible(QWidget *viewport) : QAccessibleWidget(viewport, QAccessible::List)
    {
    }

    int childCount() const override
    {
        const auto [first, end] = visibleCards();
        return int(end - first);
    }
    QAccessibleInterface *child(int index) const override
    {
        const auto [first, end] = visibleCards();
        // Child numbers count from the first visible card: with cards 12 up to but not including
        // 20 in view, child 0 is photo 12 and child 8 is null. The same number means another photo
        // after scrolling.
        if (index < 0 || first + index >= end)
            return nullptr;
        return PhotoCardAccessible::cached(grid(), grid()->photos()[first + index].id, false);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }

private:
    // The static cast relies on the factory, which creates this interface only for a viewport
    // whose parent it has checked to be a PhotoGridView.
    PhotoGridView *grid() const { return static_cast<PhotoGridView *>(widget()->parentWidget()); }
    std::pair<qsizetype, qsizetype> visibleCards() const
    {
        const ViewRect visible = grid()->visibleContent();
        return grid()->layout().cardsBetween(visible.y, visible.y + visible.height);
    }
};

} // namespace

QAccessibleInterface *PhotoGridAccessibility::factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Null tells Qt that this factory does not handle the object, so other factories get their
    // turn.
    if (!widget || widget->objectName() != QLatin1String(gridViewportName) ||
        !qobject_cast<PhotoGridView *>(widget->parentWidget()))
        return nullptr;
    auto *grid = static_cast<PhotoGridView *>(widget->parentWidget());
    // destroyed is emitted from the QObject destructor, when the PhotoGridView part no longer
    // exists. The captured pointer may therefore serve only as a registry key and must not be
    // dereferenced.
    QObject::connect(grid, &QObject::destroyed, [grid] { PhotoCardAccessible::forget(grid); });
    return new PhotoGridViewportAccessible(widget);
}

void PhotoGridAccessibility::install()
{
    // The comma expression gives the void call a value, so that it can be a static initialiser,
    // which the language runs once.
    static const bool installed = (QAccessible::installFactory(factory), true);
    (void)installed;
}
