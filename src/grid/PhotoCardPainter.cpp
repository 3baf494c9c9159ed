/*
 * Paints a card in layers: the frame with its background and check box, then the clipped picture,
 * then the labels. The first two go through paintKept, which uses the pixmap cache under a text
 * key or draws directly when the cache is absent or declines. A key must therefore name everything
 * its drawing depends on, or a stale pixmap would be copied. The labels are drawn afresh on each
 * call.
 */
#include "grid/PhotoCardPainter.h"

#include "kit/DesignFont.h"
#include "kit/Thumb.h"
#include "model/DisplayedFileName.h"
#include "model/PhotoOrdering.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

QRectF qt(const ViewRect &rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

} // namespace

// Keeps the palette by reference and the widget and cache by pointer, so all three must outlive
// the painter. The fonts are derived from the widget's font here once, and a later font change
// needs a new painter.
PhotoCardPainter::PhotoCardPainter(const ClassicPalette &palette, const QWidget *widget,
                                   CardPixmapCache *pixmaps)
    : m_palette(palette), m_widget(widget), m_pixmaps(pixmaps),
      m_nameFont(DesignFont::pixels(widget->font(), 15)), m_dateFont(DesignFont::pixels(widget->font(), 13)),
      m_warningFont(DesignFont::pixels(widget->font(), 14))
{
}

QString PhotoCardPainter::fileName(const Photo &photo)
{
    // For "2020/trip/a.jpg" the name is "a.jpg"; a path without a slash is shown whole.
    const qsizetype slash = photo.rel.lastIndexOf(u'/');
    return DisplayedFileName::shown(slash < 0 ? photo.rel : photo.rel.mid(slash + 1));
}

QString PhotoCardPainter::dateLine(const Photo &photo)
{
    if (!photo.shotDate || photo.shotDate->isEmpty())
        return QStringLiteral(" ");
    return PhotoOrdering::dateLabel(photo.shotDate);
}

bool PhotoCardPainter::drawnAlike(const Photo &a, const Photo &b)
{
    return a.id == b.id && a.rel == b.rel && a.shotDate == b.shotDate && a.thumb == b.thumb && a == b;
}

QColor PhotoCardPainter::checkedBackground() const
{
    return m_palette.color(QColor::fromRgbF(1.0f, 0.93f, 0.80f), 0x3B3026);
}

void PhotoCardPainter::paint(QPainter &painter, const PhotoCardGeometry &card, const Photo &photo,
                             bool checked, const QPixmap &thumbnail) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool active = m_widget->isActiveWindow();
    const bool placeholder = thumbnail.isNull();
    // The kept area must hold all that is drawn outside the frame. The widest outline lies 1 point
    // out with half of its 1.5 pen beyond that, 1.75 in all, which leaves room for antialiasing
    // within the 3 points.
    const double reach = reachBeyondFrame;
    paintKept(painter, qt(card.frame()).adjusted(-reach, -reach, reach, reach),
              frameKey(card, checked, active, placeholder),
              [&](QPainter &target) { paintFrame(target, card, checked, active, placeholder); });
    // A null thumbnail has no picture layer; its grey placeholder is part of the frame layer,
    // which is why the frame's key carries that flag.
    if (!placeholder) {
        const QRectF thumbFrame = qt(card.thumbnail());
        // The picture alone, so its pixmap serves whatever the card's state and appearance.
        const QString key = QStringLiteral("picture %1 %2x%3")
                                .arg(thumbnail.cacheKey())
                                .arg(thumbFrame.width(), 0, 'g', 17)
                                .arg(thumbFrame.height(), 0, 'g', 17);
        paintKept(painter, thumbFrame, key, [&](QPainter &target) {
            target.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath clip;
            clip.addRoundedRect(thumbFrame, PhotoCardGeometry::thumbnailCornerRadius,
                                PhotoCardGeometry::thumbnailCornerRadius);
            // Intersecting keeps a clip the target already has, which matters when the drawing
            // goes straight to the caller's painter; the default operation would replace it.
            target.setClipPath(clip, Qt::IntersectClip);
            // The fit uses the logical size, so 400 by 300 pixels at a ratio of 2 count as 200 by
            // 150. The source rectangle stays in the pixmap's own pixels.
            const QSizeF logical = QSizeF(thumbnail.size()) / thumbnail.devicePixelRatio();
            target.drawPixmap(Thumb::imageRect(logical, thumbFrame, false), thumbnail,
                              QRectF(thumbnail.rect()));
        });
    }
    paintLabels(painter, card, photo);
    painter.restore();
}

void PhotoCardPainter::paintKept(QPainter &painter, const QRectF &bounds, const QString &key,
                                 const CardPixmapCache::Drawing &draw) const
{
    // Falls through to direct drawing both without a cache and when the cache returns false. The
    // save and restore around it keep the drawing's clip, pen and brush from leaking into the next
    // layer.
    if (m_pixmaps && m_pixmaps->paint(painter, bounds, key, draw))
        return;
    painter.save();
    draw(painter);
    painter.restore();
}

QString PhotoCardPainter::frameKey(const PhotoCardGeometry &card, bool checked, bool active,
                                   bool placeholder) const
{
    // Everything the frame shows: its size and parts, its colours and the check box's style.
    const QPalette &palette = m_widget->palette();
    // The states are packed into bits, 1 for checked, 2 for active and 4 for placeholder, so a
    // checked card with a picture in an active window gives 3. The position is left out so that
    // equal cards can share an entry. Anything new that paintFrame depends on has to be added
    // here.
    return QStringLiteral("frame %1x%2 thumbnail %3 states %4 colours %5 %6 palette %7 style %8")
        .arg(card.frame().width, 0, 'g', 17)
        .arg(card.frame().height, 0, 'g', 17)
        .arg(card.thumbnail().height, 0, 'g', 17)
        .arg(int(checked) | int(active) << 1 | int(placeholder) << 2)
        .arg(checked ? checkedBackground().rgba() : m_palette.card().rgba())
        .arg(checked ? m_palette.accent().rgba() : m_palette.border(0.09).rgba())
        .arg(palette.cacheKey())
        .arg(quintptr(m_widget->style()));
}

void PhotoCardPainter::paintFrame(QPainter &painter, const PhotoCardGeometry &card, bool checked, bool active,
                                  bool placeholder) const
{
    const QRectF frame = qt(card.frame());
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A one-point drop of faint black stands in for the soft shadow.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 26));
    painter.drawRoundedRect(frame.translated(0, 1), PhotoCardGeometry::cornerRadius,
                            PhotoCardGeometry::cornerRadius);
    // The opaque order matters: the background covers the shadow except for the strip showing
    // below, and the outline comes last, over everything else.
    painter.setBrush(checked ? checkedBackground() : m_palette.card());
    painter.drawRoundedRect(frame, PhotoCardGeometry::cornerRadius, PhotoCardGeometry::cornerRadius);

    if (placeholder) {
        const QRectF thumbFrame = qt(card.thumbnail());
        QPainterPath clip;
        clip.addRoundedRect(thumbFrame, PhotoCardGeometry::thumbnailCornerRadius,
                            PhotoCardGeometry::thumbnailCornerRadius);
        painter.save();
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.fillRect(thumbFrame, Thumb::placeholderColor());
        painter.restore();
    }

    QStyleOptionButton box;
    // The style option takes whole coordinates, and toAlignedRect rounds outwards: a box from 7.5
    // to 23.5 becomes 7 to 24, 17 wide instead of 16.
    box.rect = qt(card.checkBox()).toAlignedRect();
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    if (active)
        box.state |= QStyle::State_Active;
    box.palette = m_widget->palette();
    m_widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, m_widget);

    painter.setBrush(Qt::NoBrush);
    if (checked) {
        painter.setPen(QPen(m_palette.accent(), 1.5));
    } else {
        painter.setPen(QPen(m_palette.border(0.09), 0.6));
    }
    // The outline's radius grows by the same 1 point as its rectangle, from 6 to 7, which keeps
    // its corners concentric with the background's.
    const double outset = 1;
    painter.drawRoundedRect(frame.adjusted(-outset, -outset, outset, outset),
                            PhotoCardGeometry::cornerRadius + 1, PhotoCardGeometry::cornerRadius + 1);
}

void PhotoCardPainter::paintLabels(QPainter &painter, const PhotoCardGeometry &card, const Photo &photo) const
{
    const QColor text = m_widget->palette().color(QPalette::WindowText);
    painter.setFont(m_nameFont);
    painter.setPen(text);
    const QRectF name = qt(card.name());
    // The name is cut to the column's width rounded down, so the ellipsis fits inside the
    // rectangle.
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(m_nameFont).elidedText(fileName(photo), Qt::ElideRight, int(name.width())));
    painter.setFont(m_dateFont);
    painter.setPen(m_widget->palette().color(QPalette::PlaceholderText));
    painter.drawText(qt(card.date()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, dateLine(photo));
    // An empty rectangle is how the geometry says there is no warning line, so the card's geometry
    // decides this and not the photo record.
    if (!card.warning().isEmpty()) {
        painter.setFont(m_warningFont);
        painter.setPen(QColor(255, 149, 0));
        const QRectF warning = qt(card.warning());
        painter.drawText(
            warning, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(m_warningFont).elidedText(warningText, Qt::ElideRight, int(warning.width())));
    }
}
