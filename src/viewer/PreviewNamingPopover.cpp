#include "viewer/PreviewNamingPopover.h"

#include "kit/NameAutocomplete.h"
#include "kit/PhotoKeyboard.h"
#include "kit/WindowPlacement.h"
#include "model/CanonicalText.h"
#include "viewer/FaceNameEditor.h"
#include "viewer/FaceOverlayContent.h"
#include "viewer/PhotoCanvas.h"
#include "viewer/PhotoPreviewModel.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

PreviewNamingPopover::PreviewNamingPopover(PhotoPreviewModel &model, PhotoCanvas &canvas,
                                           PhotoKeyboard &keyboard, QWidget &host)
    : QObject(&host), m_model(model), m_canvas(canvas), m_keyboard(keyboard), m_host(host)
{
}

PreviewNamingPopover::~PreviewNamingPopover()
{
    // The popover belongs to another window; it goes with the viewer. It is watched for closing; its
    // own teardown must not reach the filter of a viewer that is going.
    if (m_popover)
        m_popover->removeEventFilter(this);
    delete m_popover;
}

FaceNameEditor *PreviewNamingPopover::form() const
{
    return m_popover ? m_popover->findChild<FaceNameEditor *>() : nullptr;
}

bool PreviewNamingPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popover && event->type() == QEvent::Hide)
        m_model.namingClosed();
    return QObject::eventFilter(watched, event);
}

void PreviewNamingPopover::sync()
{
    const auto &editing = m_model.editingFaceID();
    const FaceOverlayContent content = FaceOverlayContent::of(m_model);
    const FaceOverlayContent::Box *box = nullptr;
    for (const FaceOverlayContent::Box &candidate : content.boxes)
        if (editing && CanonicalText::equal(candidate.face.id, *editing))
            box = &candidate;
    if (m_popover && (!box || m_face != box->face.id))
        close();
    if (!box || m_popover)
        return;
    m_face = box->face.id;
    m_popover = new QFrame(&m_host, Qt::Popup);
    m_popover->setObjectName(QStringLiteral("namingPopover"));
    m_popover->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(0, 0, 0, 0);
    // The name list opens inside the form: the popover grows with it and shrinks back.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *form = new FaceNameEditor(m_model.store(), box->face.id, m_popover);
    layout->addWidget(form);
    connect(form, &FaceNameEditor::dismissed, this, [this] { m_model.namingClosed(); });
    // A click outside hides the popup: that too closes the form.
    m_popover->installEventFilter(this);
    // Under the face, as an arrowless popover would hang from its box.
    const QRectF face(box->rect.x, box->rect.y, box->rect.width, box->rect.height);
    const QRect onScreen(m_canvas.mapToGlobal(face.topLeft().toPoint()), face.size().toSize());
    WindowPlacement::placePopup(*m_popover, onScreen, WindowPlacement::Align::centre, 4);
    m_popover->show();
    form->nameField()->lineEdit()->setFocus();
}

void PreviewNamingPopover::close()
{
    QFrame *closing = m_popover;
    m_popover = nullptr;
    closing->removeEventFilter(this);
    closing->hide();
    closing->deleteLater();
    // The popup hands the keys back to the face box that opened it, which a new photo takes away:
    // then they come back to the viewer instead of going nowhere.
    QTimer::singleShot(0, this, [this] {
        const QWidget *focus = QApplication::focusWidget();
        if (m_host.isVisible() && !(focus && focus->isVisible()))
            m_keyboard.keyView()->setFocus(Qt::OtherFocusReason);
    });
}
