/*
 * Builds the greeting page as one centred column, with equal stretches above and below that take
 * up the spare height. The symbol is painted by a small widget of its own, and the texts come from
 * one helper that sets size, weight and colour. The button follows the store's busy state and
 * passes clicks on to the store, which must outlive the page.
 */
#include "grid/PhotosWelcomeView.h"

#include "kit/ClassicPalette.h"
#include "kit/DesignFont.h"
#include "store/Store.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Two photographs, the back one turned a little: the welcome's picture, drawn thin in the accent colour.
class WelcomeSymbol : public QWidget
{
public:
    explicit WelcomeSymbol(QWidget *parent) : QWidget(parent) { setFixedSize(96, 80); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ClassicPalette::of(*this).accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF photo(18, 18, 62, 46);
        // Moving the origin to the frame's centre makes the rotation turn the back photo about its
        // middle. The centre is (49, 41), so the rectangle, with its extra shift of 6, starts at
        // (-37, -29) in the turned coordinates. Restoring the painter afterwards leaves the front
        // photo upright.
        painter.save();
        painter.translate(photo.center());
        painter.rotate(-12);
        painter.drawRoundedRect(photo.translated(-photo.center()).translated(-6, -6), 5, 5);
        painter.restore();
        painter.drawRoundedRect(photo, 5, 5);
        painter.drawEllipse(QPointF(photo.left() + 15, photo.top() + 13), 5, 5);
        // With the frame running from (18, 18) to (80, 64), the points are (24, 58), (44, 42),
        // (56, 50), (64, 48) and (74, 58): two peaks that begin and end 6 pixels inside the frame.
        painter.drawPolyline(QPolygonF({{photo.left() + 6, photo.bottom() - 6},
                                        {photo.left() + 26, photo.top() + 24},
                                        {photo.left() + 38, photo.bottom() - 14},
                                        {photo.left() + 46, photo.top() + 30},
                                        {photo.right() - 6, photo.bottom() - 6}}));
    }
};

QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    // A narrow centre column wraps the text rather than cutting it at both sides.
    label->setWordWrap(true);
    QFont font = label->font();
    font.setWeight(weight);
    // A pixel size of 0 keeps the label's own size and changes only the weight, as for the intro
    // text.
    label->setFont(pixelSize > 0 ? DesignFont::pixels(font, pixelSize, weight) : font);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}

} // namespace

PhotosWelcomeView::PhotosWelcomeView(Store &store, QWidget *parent)
    : QWidget(parent), m_add(new QPushButton(buttonText, this))
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(new WelcomeSymbol(this), 0, Qt::AlignHCenter);
    column->addWidget(label(titleText, 30, QFont::Light, false, this));
    column->addWidget(label(introText, 0, QFont::Normal, true, this));
    m_add->setFont(DesignFont::pixels(m_add->font(), 17));
    m_add->setMinimumHeight(36);
    column->addWidget(m_add, 0, Qt::AlignHCenter);
    column->addWidget(label(formatsText, 15, QFont::Normal, true, this));
    column->addStretch();

    // Set once here, because busyChanged tells only of later changes and a command may already be
    // running.
    m_add->setEnabled(!store.busy());
    connect(&store, &Store::busyChanged, m_add, [this, &store] { m_add->setEnabled(!store.busy()); });
    connect(m_add, &QPushButton::clicked, &store, [&store] { store.add(); });
}
