/*
 * Draws a rounded, coloured strip holding a flat name button and two answer buttons. One pill
 * serves whichever face is active: show() copies the given content into the widgets and remembers
 * its face, and a click then passes that face to the model through openNaming() or
 * answerSuggestion(). It stays hidden until the first show().
 */
#include "viewer/FaceNamePill.h"

#include "kit/DesignFont.h"
#include "viewer/PhotoPreviewModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

QPushButton *answerButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Both answers in the button style's font: a style sheet (the green "Да") would otherwise take the
    // application's smaller font instead of the one the window gives "Нет".
    button->setFont(DesignFont::pixels(button->font(), 16));
    button->setMinimumSize(48, 34);
    // Keeps the keyboard focus where it was when an answer is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FaceNamePill::FaceNamePill(PhotoPreviewModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_name(new ElidingPushButton(QString(), this)),
      m_yes(answerButton(QStringLiteral("Да"), this)), m_no(answerButton(QStringLiteral("Нет"), this))
{
    setObjectName(QStringLiteral("faceNamePill"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    m_name->setFlat(true);
    m_name->setFocusPolicy(Qt::NoFocus);
    m_name->setMinimumHeight(34);
    m_name->setToolTip(FaceOverlayContent::pillHelp);
    // The pill is as wide as the design makes it: a long name is cut at its end, the pencil stays.
    m_name->setKeptSuffix(QStringLiteral("  ✎"));
    m_name->setAccessibleName(QString());
    m_name->setFont(DesignFont::points(m_name->font(), 13, QFont::DemiBold));
    QPalette black = m_name->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    m_name->setPalette(black);
    m_name->setStyleSheet(QStringLiteral("QPushButton { border: none; color: black; text-align: center; }"));
    row->addWidget(m_name, 1);
    m_yes->setStyleSheet(
        QStringLiteral("QPushButton { background: #2e9d48; color: white; border-radius: 5px; }"
                       "QPushButton:disabled { background: #8fbf9a; }"));
    row->addWidget(m_yes);
    row->addWidget(m_no);
    // The handlers read m_face at click time, so connections made once here stay right for
    // whichever face is shown later.
    connect(m_name, &QPushButton::clicked, this, [this] { m_model.openNaming(m_face.id); });
    connect(m_yes, &QPushButton::clicked, this, [this] { m_model.answerSuggestion(m_face, true); });
    connect(m_no, &QPushButton::clicked, this, [this] { m_model.answerSuggestion(m_face, false); });
    hide();
}

void FaceNamePill::show(const FaceOverlayContent::Pill &pill)
{
    m_face = pill.face;
    m_hovered = pill.hovered;
    m_name->setText(pill.text);
    m_yes->setVisible(pill.answers);
    m_no->setVisible(pill.answers);
    m_yes->setObjectName(QStringLiteral("confirm-photo-face-") + pill.face.id);
    m_yes->setEnabled(pill.answersEnabled);
    m_no->setEnabled(pill.answersEnabled);
    // Disabling the pill disables its buttons too; enabling it leaves an answer button disabled by
    // the lines above as it is.
    setEnabled(pill.enabled);
    setGeometry(QRectF(pill.rect.x, pill.rect.y, pill.rect.width, pill.rect.height).toRect());
    // Qualified because this class's own show() hides the one without arguments.
    QWidget::show();
    raise();
    // A change of m_hovered alone alters neither size nor text, so the background colour needs its
    // own repaint.
    update();
}

// Paints only the background, cyan under hover and orange otherwise; the buttons draw themselves
// on top.
void FaceNamePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, m_hovered ? QColor(0, 255, 255) : QColor(255, 149, 0));
}
