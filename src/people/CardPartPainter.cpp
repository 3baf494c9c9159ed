/*
 * Draws one card part at a time in a given frame, choosing fonts, colours and shapes by the part's
 * kind. Pictures go through a cache of pixmaps already scaled to their frame's device pixels; when
 * the shared image cache has no image yet, a placeholder colour is filled in instead. Texts and
 * buttons use the CardText sizes that the card rules measure with, so both must stay in step.
 */
#include "people/CardPartPainter.h"

#include "kit/Thumb.h"
#include "people/CardColumn.h"
#include "people/CardText.h"
#include "store/Images.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

// Each pixmap is inserted at a cost of 1, so 300 is a number of pixmaps, whatever their size in
// bytes.
CardPartPainter::CardPartPainter(const QWidget &widget) : m_widget(widget), m_pixmaps(300) {}

QPixmap CardPartPainter::picture(Images &images, const QString &path, const QSizeF &size)
{
    const qreal ratio = m_widget.devicePixelRatioF();
    const QSize pixels = (size * ratio).toSize();
    // Size and revision are part of the key: a 100 by 80 frame at ratio 2 looks up
    // "path@200x160:revision". A new revision or screen scale therefore misses, and the stale
    // pixmap stays until the cache evicts it.
    const QString key = path + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x') +
                        QString::number(pixels.height()) + QLatin1Char(':') +
                        QString::number(images.revision(path));
    if (const QPixmap *cached = m_pixmaps.object(key))
        return *cached;
    const std::optional<QImage> image = images.cached(path, Thumb::pictureSize);
    // The miss is not remembered, so the next paint asks the image cache again.
    if (!image || image->isNull())
        return {};
    // Scaled once to cover the frame, so a scroll step never resamples a 500-pixel picture.
    const QRectF target = Thumb::imageRect(image->size(), QRectF(QPointF(0, 0), QSizeF(pixels)), true);
    QPixmap pixmap(pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *image);
    }
    // Set only after drawing: the target rectangle is in device pixels, and a painter opened on a
    // pixmap with this ratio would scale it a second time.
    pixmap.setDevicePixelRatio(ratio);
    // The cache owns this heap copy and may delete it on a later insert, so the caller gets its
    // own QPixmap, which shares the pixels.
    m_pixmaps.insert(key, new QPixmap(pixmap), 1);
    return pixmap;
}

void CardPartPainter::paint(QPainter &painter, Images &images, const CardPart &part, const QRectF &rect,
                            const QString &fieldText)
{
    const QPalette &pal = m_widget.palette();
    painter.save();
    switch (part.kind) {
    case CardPart::Kind::picture: {
        QPainterPath clip;
        clip.addRoundedRect(rect, part.radius, part.radius);
        painter.setClipPath(clip);
        painter.setOpacity(part.opacity);
        const QPixmap pixmap = part.path.isEmpty() ? QPixmap() : picture(images, part.path, rect.size());
        if (pixmap.isNull())
            painter.fillRect(rect, Thumb::placeholderColor());
        else
            painter.drawPixmap(rect.topLeft(), pixmap);
        break;
    }
    case CardPart::Kind::title:
    case CardPart::Kind::caption: {
        painter.setFont(CardText::font(part.points, part.bold));
        painter.setPen(
            pal.color(part.kind == CardPart::Kind::title ? QPalette::WindowText : QPalette::PlaceholderText));
        const QString text = painter.fontMetrics().elidedText(part.text, Qt::ElideRight, int(rect.width()));
        painter.drawText(rect, Qt::AlignVCenter | (part.centred ? Qt::AlignHCenter : Qt::AlignLeft), text);
        break;
    }
    case CardPart::Kind::question: {
        QColor tint(255, 149, 0);
        tint.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect, 7, 7);
        painter.setFont(CardText::font(part.points, true));
        painter.setPen(pal.color(QPalette::WindowText));
        // The inset of 10 on each side matches the width of the box less 20 at which FaceCardRules
        // wraps the question. Changing one alone would break lines differently from the measured
        // height.
        painter.drawText(rect.adjusted(10, 10, -10, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         part.text);
        break;
    }
    case CardPart::Kind::badge: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 59, 48));
        painter.drawEllipse(rect);
        painter.setPen(Qt::white);
        painter.setFont(CardText::font(rect.height() * 0.55, true));
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case CardPart::Kind::tick: {
        // The box is centred on the row: in a row from 0 to 30 it spans 5 to 25.
        const QRectF box(rect.x() + 2, rect.center().y() - 10, 20, 20);
        painter.setPen(QPen(part.checked ? QColor(52, 199, 89) : pal.color(QPalette::PlaceholderText), 1.5));
        painter.setBrush(part.checked ? QColor(52, 199, 89) : Qt::transparent);
        // Set before the box is drawn, so the box, its mark and the label all fade together.
        if (!part.enabled)
            painter.setOpacity(0.5);
        painter.drawRoundedRect(box, 4, 4);
        if (part.checked) {
            painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // In a box with its corner at 0,0 the mark runs from 5,10 down to 8.5,15 and up to
            // 15.5,5.
            painter.drawPolyline(QPolygonF({QPointF(box.left() + 5, box.center().y()),
                                            QPointF(box.left() + 8.5, box.bottom() - 5),
                                            QPointF(box.right() - 4.5, box.top() + 5)}));
        }
        painter.setFont(CardText::font(part.points));
        painter.setPen(pal.color(QPalette::WindowText));
        const QRectF label = rect.adjusted(CardColumn::tickLabelInset, 0, 0, 0);
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, part.text);
        break;
    }
    case CardPart::Kind::button: {
        QStyleOptionButton option;
        option.initFrom(&m_widget);
        option.rect = rect.toRect();
        option.text = part.text;
        // A name of spaces alone counts as no name and leaves the button disabled.
        const bool enabled = part.enabled && (!part.needsName || !fieldText.trimmed().isEmpty());
        // Replaces the state taken from the widget, else its own focus or hover would show on
        // every button.
        option.state = QStyle::State_Raised | (enabled ? QStyle::State_Enabled : QStyle::State_None);
        option.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
        const int room = option.rect.width() - 12;
        // The font shrinks first and the text is cut only if that is not enough: 13 points are
        // tried at 13, 12 and 11, then 10 is used regardless of fit.
        const QFont font = CardText::font(CardText::fittedPoints(part.text, part.points, room));
        option.fontMetrics = QFontMetrics(font);
        option.text = option.fontMetrics.elidedText(part.text, Qt::ElideRight, room);
        painter.setFont(font);
        m_widget.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &m_widget);
        break;
    }
    // The field is a real widget laid over the grid, so there is nothing to paint.
    case CardPart::Kind::field:
        break;
    }
    painter.restore();
}
