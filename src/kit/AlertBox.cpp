/*
 * Turns a Content into a QMessageBox and tags each button with its index, so that an answer can be
 * read back as a position in the caller's list. make does the building for both ways of showing:
 * open returns at once and reports through a callback, while run blocks until the answer. Both
 * read the result through chosen.
 */
#include "kit/AlertBox.h"

#include "kit/AlertMessage.h"
#include "kit/AlertTitleWidth.h"

#include <QPushButton>

namespace {

constexpr char indexProperty[] = "kestrelaAlertButton";

} // namespace

QMessageBox *AlertBox::make(QWidget *parent, const Content &content)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(content.windowTitle.isEmpty() ? content.text : content.windowTitle);
    if (content.picture.isNull())
        box->setIcon(content.icon);
    else
        box->setIconPixmap(content.picture);
    box->setTextFormat(Qt::PlainText);
    box->setText(content.text);
    if (content.length == Length::bounded)
        AlertMessage::set(*box, content.message);
    else
        box->setInformativeText(content.message);
    if (content.selectable)
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton *firstConfirming = nullptr;
    for (qsizetype i = 0; i < content.buttons.size(); ++i) {
        const Button &button = content.buttons.at(i);
        QPushButton *added = MessageBoxButtons::add(*box, button.title, button.kind);
        added->setProperty(indexProperty, i);
        if (button.isDefault)
            box->setDefaultButton(added);
        // Remembered as the fallback default: with a cancel button first, a plain one second and
        // none marked, the second becomes the default.
        if (!firstConfirming && button.kind != MessageBoxButtons::Kind::cancel)
            firstConfirming = added;
    }
    if (!box->defaultButton() && firstConfirming)
        box->setDefaultButton(firstConfirming);
    // Used only if no Escape button has been set so far; a box without buttons is left alone.
    if (!box->escapeButton() && !box->buttons().isEmpty())
        box->setEscapeButton(box->buttons().constLast());
    AlertTitleWidth::fit(*box);
    return box;
}

QMessageBox *AlertBox::open(QWidget *parent, const Content &content, std::function<void(qsizetype)> answered)
{
    QMessageBox *box = make(parent, content);
    box->setWindowModality(Qt::WindowModal);
    // The answer is read while the box still exists, and an empty callback is allowed. Deletion is
    // deferred because the box is still emitting this signal.
    QObject::connect(box, &QMessageBox::finished, box, [box, answered = std::move(answered)] {
        if (answered)
            answered(chosen(*box));
        box->deleteLater();
    });
    box->open();
    return box;
}

qsizetype AlertBox::run(QWidget *parent, const Content &content)
{
    const std::unique_ptr<QMessageBox> box(make(parent, content));
    box->exec();
    return chosen(*box);
}

qsizetype AlertBox::chosen(const QMessageBox &box)
{
    const QAbstractButton *button = box.clickedButton();
    // No clicked button gives -1, which can never be mistaken for an index, as these start at 0.
    return button ? button->property(indexProperty).toLongLong() : -1;
}
