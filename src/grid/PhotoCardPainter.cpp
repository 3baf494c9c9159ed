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

PhotoCardPainter::PhotoCardPainter(const ClassicPalette &palette, const QWidget *widget)
    : m_palette(palette), m_widget(widget), m_nameFont(DesignFont::pixels(widget->font(), 15)),
      m_dateFont(DesignFont::pixels(widget->font(), 13)),
      m_warningFont(DesignFont::pixels(widget->font(), 14))
{
}

QString PhotoCardPainter::fileName(const Photo &photo)
{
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
    const QRectF frame = qt(card.frame());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // A one-point drop of faint black stands in for the soft shadow.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 26));
    painter.drawRoundedRect(frame.translated(0, 1), PhotoCardGeometry::cornerRadius,
                            PhotoCardGeometry::cornerRadius);
    painter.setBrush(checked ? checkedBackground() : m_palette.card());
    painter.drawRoundedRect(frame, PhotoCardGeometry::cornerRadius, PhotoCardGeometry::cornerRadius);

    const QRectF thumbFrame = qt(card.thumbnail());
    QPainterPath clip;
    clip.addRoundedRect(thumbFrame, PhotoCardGeometry::thumbnailCornerRadius,
                        PhotoCardGeometry::thumbnailCornerRadius);
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    if (thumbnail.isNull()) {
        painter.fillRect(thumbFrame, Thumb::placeholderColor());
    } else {
        const QSizeF logical = QSizeF(thumbnail.size()) / thumbnail.devicePixelRatio();
        painter.drawPixmap(Thumb::imageRect(logical, thumbFrame, false), thumbnail, QRectF(thumbnail.rect()));
    }
    painter.restore();

    QStyleOptionButton box;
    box.rect = qt(card.checkBox()).toAlignedRect();
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    if (m_widget->isActiveWindow())
        box.state |= QStyle::State_Active;
    box.palette = m_widget->palette();
    m_widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, m_widget);

    const QColor text = m_widget->palette().color(QPalette::WindowText);
    painter.setFont(m_nameFont);
    painter.setPen(text);
    const QRectF name = qt(card.name());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(m_nameFont).elidedText(fileName(photo), Qt::ElideRight, int(name.width())));
    painter.setFont(m_dateFont);
    painter.setPen(m_widget->palette().color(QPalette::PlaceholderText));
    painter.drawText(qt(card.date()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, dateLine(photo));
    if (!card.warning().isEmpty()) {
        painter.setFont(m_warningFont);
        painter.setPen(QColor(255, 149, 0));
        const QRectF warning = qt(card.warning());
        painter.drawText(
            warning, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetrics(m_warningFont).elidedText(warningText, Qt::ElideRight, int(warning.width())));
    }

    painter.setBrush(Qt::NoBrush);
    if (checked) {
        painter.setPen(QPen(m_palette.accent(), 1.5));
    } else {
        painter.setPen(QPen(m_palette.border(0.09), 0.6));
    }
    const double outset = 1;
    painter.drawRoundedRect(frame.adjusted(-outset, -outset, outset, outset),
                            PhotoCardGeometry::cornerRadius + 1, PhotoCardGeometry::cornerRadius + 1);
    painter.restore();
}
