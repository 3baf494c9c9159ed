/*
 * Shows a scrollable row of chips, one for each face of the photo, with its thumbnail and name.
 * The model holds the faces and the selection; refresh reads them and rebuilds the row only when
 * something in its text signature has changed. Clicking a chip asks the model to open the naming
 * form for that face.
 */
#include "viewer/FaceChipStrip.h"

#include "kit/DesignFont.h"
#include "kit/Thumb.h"
#include "viewer/FaceLabelRules.h"
#include "viewer/PhotoPreviewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionFocusRect>

namespace {

constexpr double nameFontPoints = 12;

// A face's chip: its tint is painted here rather than by a style sheet, which would keep its children's
// text in the colours of the appearance it was made in.
class FaceChip : public QPushButton
{
public:
    // The selection is fixed for the chip's life. It is part of the signature in rebuild, so a
    // change of selection makes new chips.
    FaceChip(bool selected, QWidget *parent) : QPushButton(parent), m_selected(selected) { setFlat(true); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, m_selected ? QColor::fromRgbF(1, 149 / 255.0, 0, 0.18)
                                           : QColor::fromRgbF(0.5, 0.5, 0.5, 0.08));
        // The base paintEvent is not called, so the focus frame has to be drawn here or keyboard
        // users would not see it.
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }

private:
    bool m_selected;
};

} // namespace

FaceChipStrip::FaceChipStrip(PhotoPreviewModel &model, QWidget *parent) : QScrollArea(parent), m_model(model)
{
    setFixedHeight(78);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chips = new QWidget(this);
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(10);
    // The layout is installed before this call, as QScrollArea requires for the widget to show up.
    setWidget(m_chips);
}

void FaceChipStrip::refresh(bool enabled)
{
    rebuild();
    // Set on every refresh, even when the chips were kept, because the enabled state is not in the
    // signature. Disabling the container and not the scroll area leaves the strip scrollable.
    m_chips->setEnabled(enabled);
}

void FaceChipStrip::rebuild()
{
    const QList<Face> faces = m_model.photoFaces();
    const std::optional<QString> &selectedID = m_model.selectedFaceID();
    QStringList signature;
    // A selected, confirmed face "f1" named Anna that is not ignored gives "f1|Anna|10*". Anything
    // else a chip comes to show must be added here, or its changes will not reach the screen.
    for (const Face &face : faces)
        signature.append(face.id + u'|' + m_model.name(face) + u'|' + QString::number(face.confirmed) +
                         QString::number(face.ignored) +
                         (selectedID && *selectedID == face.id ? u'*' : u' '));
    const QString shown = signature.join(u'\n');
    if (shown == m_shown)
        return;
    m_shown = shown;
    // takeAt hands over the layout item, which is deleted here apart from its widget. The stretch
    // at the end has no widget, hence the test.
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        // A chip may be the button whose click brought us here.
        if (QWidget *chip = item->widget()) {
            // Hidden at once, since deleteLater keeps the old chip alive until the event loop runs
            // and it would show among the new ones.
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < faces.size(); ++i) {
        const Face &face = faces[i];
        auto *chip = new FaceChip(selectedID && *selectedID == face.id, m_chips);
        chip->setToolTip(QStringLiteral("Указать или изменить имя человека"));
        const QString name = m_model.name(face);
        chip->setAccessibleName(QStringLiteral("Изменить имя лица ") + QString::number(i + 1) +
                                QStringLiteral(": ") + name);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        auto *thumb = new Thumb(face.thumb, true, chip);
        thumb->setImages(m_model.images());
        thumb->setFixedSize(54, 54);
        thumb->setCircular(true);
        // The thumbnail and labels let the mouse through, so a click anywhere on the chip reaches
        // the button.
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(thumb);
        auto *label = new QLabel(name, chip);
        label->setTextFormat(Qt::PlainText);
        // The sheet's 16-point size, as its hint line; a button's own font is the style's small one.
        label->setFont(DesignFont::points(label->font(), nameFontPoints));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        // The question mark must join the row before the chip's width is taken from the row's size
        // hint. The fixed height of 70 is the 54-pixel thumbnail plus margins of 8 above and
        // below.
        if (FaceLabelRules::unknown(face)) {
            auto *mark = new QLabel(QStringLiteral("?"), chip);
            QPalette orange = mark->palette();
            orange.setColor(QPalette::WindowText, QColor(255, 165, 0));
            mark->setPalette(orange);
            QFont bold = mark->font();
            bold.setBold(true);
            mark->setFont(bold);
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(mark);
        }
        // A button sizes itself by its own text: the chip's row decides its size here.
        chip->setFixedSize(row->sizeHint().width(), 70);
        // The id is captured by value because the list of faces is gone by the time of the click.
        connect(chip, &QPushButton::clicked, this, [this, id = face.id] { m_model.openNaming(id); });
        m_chipRow->addWidget(chip);
    }
    // Takes up the spare width, so a few chips stay together at the start of the row.
    m_chipRow->addStretch(1);
}
