#pragma once

#include "kit/NameAutocomplete.h"
#include "people/CardGridLayout.h"
#include "people/CardPart.h"
#include "people/CardPartPainter.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <optional>

class CardNameFields;
class CardSource;
class Images;

// A scrolling grid of people or face cards. Every card's frame is computed (CardGridLayout) from the
// heights its source gives; only the cards in the viewport are painted, from their parts, so thousands
// of faces cost one layout pass and a screenful of cards per frame. The only child widgets are the
// name fields of the cards in view, placed over their frames and dropped when scrolled away.
// Pictures come from the shared image cache: the cards on show first, then the next screenful.
class CardGridView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CardGridView(CardGridLayout::Spacing spacing, QWidget *parent = nullptr);
    ~CardGridView() override;

    void setImages(Images &images) { m_images = &images; }
    // Shows the source's cards anew (the source keeps its own data); `minimumWidth` is the columns'.
    void setSource(CardSource *source, double minimumWidth);
    // The wide item that stays at the top of the view while the cards after it scroll under it.
    void setPinnedItem(std::optional<qsizetype> index);

    const CardGridLayout &layout() const { return m_layout; }
    CardContent contentOf(qsizetype index) const;
    // Scrolls the item's top to the top of the view.
    void scrollToItem(qsizetype index);
    // The names the cards' name fields offer.
    void setNames(const QList<QString> &names);
    // The name field of a card in view with that part action, if any.
    NameAutocomplete *field(qsizetype index, CardAction action) const;
    // The item and part under a point of the viewport.
    std::optional<std::pair<qsizetype, CardPart>> partAt(QPoint viewportPoint) const;
    // The card whose part has the keyboard's focus ring.
    std::optional<qsizetype> focusedItem() const;
    // Clicks a part as the mouse would.
    void click(qsizetype index, CardAction action);
    // Paints the visible cards as the viewport would; for benchmarks and screenshots.
    void paintContent(QPainter &painter, const QRect &viewportRect);

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Placed
    {
        qsizetype index;
        ViewRect frame;
    };

    void relayout();
    QList<Placed> visibleItems() const;
    void requestPictures();
    void syncFields();
    void activate(qsizetype index, const CardPart &part);
    // Keyboard focus among the actionable parts of the cards in view and of their two neighbours.
    QList<std::pair<qsizetype, CardPart>> focusableParts() const;
    // Scrolls as little as shows a card, or its part when the card is taller than the view.
    void reveal(qsizetype index, const ViewRect &rect);

    CardGridLayout::Spacing m_spacing;
    Images *m_images;
    CardSource *m_source = nullptr;
    double m_minimumWidth = 190;
    CardGridLayout m_layout;
    std::optional<qsizetype> m_pinned;
    mutable QHash<qsizetype, CardContent> m_contents;
    CardPartPainter m_partPainter;
    CardNameFields *m_fields;
    std::optional<std::pair<QString, CardAction>> m_focus;
};
