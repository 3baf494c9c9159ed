#pragma once

#include "kit/MessageBoxButtons.h"

#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <functional>

class QWidget;

// How every alert is made: a plain-text headline (also the title bar's unless another is given) and a
// message under it, buttons left to right in the order given, the marked one default (else the first
// that is no cancel), Escape on the cancel button (else on the last one), and a box wide enough for its
// title. A message of any length (a backend's error, one line per file) is bounded by `AlertMessage`.
class AlertBox
{
public:
    struct Button
    {
        QString title;
        MessageBoxButtons::Kind kind = MessageBoxButtons::Kind::plain;
        bool isDefault = false;
    };

    enum class Length
    {
        written, // shown as it is: a text of ours
        bounded, // cut to its first lines, the whole text in the details
    };

    struct Content
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text = {};
        QString message = {};
        Length length = Length::written;
        QList<Button> buttons = {};
        // The title bar's text when it is not the headline.
        QString windowTitle = {};
        // In place of the icon.
        QPixmap picture = {};
        // The texts can be selected and copied (a path to open by hand).
        bool selectable = false;
    };

    // A new alert over `parent` (owned by it), not shown yet.
    static QMessageBox *make(QWidget *parent, const Content &content);
    // Made and opened window-modal over `parent`'s window; it deletes itself once answered, after
    // `answered` has seen the button chosen (the Escape button when closed by any other means).
    static QMessageBox *open(QWidget *parent, const Content &content,
                             std::function<void(qsizetype chosen)> answered = {});
    // Made and run to its answer: the index of the button chosen in `content.buttons`.
    static qsizetype run(QWidget *parent, const Content &content);
    // The index of `box`'s chosen button among its buttons in the order given, or -1.
    static qsizetype chosen(const QMessageBox &box);
};
