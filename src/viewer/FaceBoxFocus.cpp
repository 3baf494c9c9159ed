#include "viewer/FaceBoxFocus.h"

#include "viewer/PhotoPreviewModel.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSet>
#include <functional>

namespace {

class FaceBoxButton : public QAbstractButton
{
public:
    FaceBoxButton(QString faceID, std::function<void(const QString &, bool)> focusChanged, QWidget *parent)
        : QAbstractButton(parent), m_faceID(std::move(faceID)), m_focusChanged(std::move(focusChanged))
    {
        setObjectName(QStringLiteral("faceBox"));
        // The canvas takes every click and hover; the box is only there for the keyboard.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setToolTip(FaceOverlayContent::boxHelp);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override {}

    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusInEvent(event);
        m_focusChanged(m_faceID, true);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        // A popup (the naming form) or another window takes the keys for a while; the box stays the
        // focus of its own window and gets it back when they close.
        if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
            return;
        m_focusChanged(m_faceID, false);
    }

private:
    QString m_faceID;
    std::function<void(const QString &, bool)> m_focusChanged;
};

// The focus of its window, also while a popup or another window has the keys.
bool holdsFocus(const QWidget *widget)
{
    return widget->window()->focusWidget() == widget;
}

} // namespace

FaceBoxFocus::FaceBoxFocus(PhotoPreviewModel &model, QWidget &canvas)
    : QObject(&canvas), m_model(model), m_canvas(canvas)
{
}

void FaceBoxFocus::focusChanged(const QString &faceID, bool focused)
{
    if (m_syncing)
        return;
    if (focused) {
        m_model.focusFace(faceID);
        return;
    }
    // Tab from one box to the next: the next one's focus is on its way and names its face.
    const QWidget *next = m_canvas.window()->focusWidget();
    for (const QAbstractButton *box : std::as_const(m_boxes))
        if (box == next)
            return;
    if (m_model.focusedFaceID() == faceID)
        m_model.focusFace(std::nullopt);
}

void FaceBoxFocus::dropFocusedFace(const QString &faceID)
{
    QMetaObject::invokeMethod(
        this,
        [this, faceID] {
            if (m_model.focusedFaceID() == faceID)
                m_model.focusFace(std::nullopt);
        },
        Qt::QueuedConnection);
}

void FaceBoxFocus::sync(const FaceOverlayContent &content)
{
    m_syncing = true;
    QHash<QString, const FaceOverlayContent::Box *> wanted;
    for (const FaceOverlayContent::Box &box : content.boxes)
        if (box.reachable)
            wanted.insert(box.face.id, &box);
    const auto focusable = [&](const QString &id) {
        const FaceOverlayContent::Box *box = wanted.value(id);
        return box && box->enabled;
    };

    // Give the focus up first: a disabled or hidden widget would pass it on to the next one in the chain.
    for (auto it = m_boxes.begin(); it != m_boxes.end(); ++it) {
        QAbstractButton *button = it.value();
        if (!holdsFocus(button))
            continue;
        if (!focusable(it.key()))
            dropFocusedFace(it.key());
        else if (m_model.focusedFaceID() == it.key())
            continue;
        // Back to where Tab started, so the viewer's keys and the next Tab go on from the photo.
        if (m_anchor)
            m_anchor->setFocus(Qt::OtherFocusReason);
        else
            button->clearFocus();
    }
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_boxes.erase(it);
    }

    bool chainChanged = false;
    for (const FaceOverlayContent::Box &box : content.boxes) {
        if (!box.reachable)
            continue;
        QAbstractButton *&button = m_boxes[box.face.id];
        if (!button) {
            button = new FaceBoxButton(
                box.face.id, [this](const QString &id, bool focused) { focusChanged(id, focused); },
                &m_canvas);
            const QString id = box.face.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] { m_model.openNaming(id); });
            button->show();
            chainChanged = true;
        }
        const QRectF rect(box.rect.x, box.rect.y, box.rect.width, box.rect.height);
        button->setGeometry(rect.toAlignedRect());
        if (button->accessibleName() != box.accessibleName)
            button->setAccessibleName(box.accessibleName);
        if (button->isEnabled() != box.enabled) {
            button->setEnabled(box.enabled);
            button->setFocusPolicy(box.enabled ? Qt::TabFocus : Qt::NoFocus);
            chainChanged = true;
        }
    }
    // Tab goes from the anchor through the faces in their order.
    QWidget *previous = m_anchor && m_anchor->focusPolicy() != Qt::NoFocus ? m_anchor.data() : nullptr;
    for (const FaceOverlayContent::Box &box : content.boxes) {
        QAbstractButton *button = chainChanged && box.enabled ? m_boxes.value(box.face.id) : nullptr;
        if (!button)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, button);
        previous = button;
    }

    // The other way round: the viewer's focused face takes the focus, if its box can hold it.
    if (const auto &focused = m_model.focusedFaceID()) {
        QAbstractButton *button = m_boxes.value(*focused);
        if (button && focusable(*focused)) {
            if (!holdsFocus(button))
                button->setFocus(Qt::OtherFocusReason);
        } else {
            dropFocusedFace(*focused);
        }
    }
    m_syncing = false;
}
