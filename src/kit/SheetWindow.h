#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>

class QDialog;
class QObject;
class QVBoxLayout;
class QWidget;

// How every sheet is made and opened: a window-modal dialog over the window of its parent, opened
// with open() where `WindowPlacement::sheet` puts it, so no sheet covers its window's title bar or
// opens partly off the screen.
class SheetWindow
{
public:
    enum class Margins
    {
        none,     // the content draws its own
        standard, // the style's, around content that has none
    };

    // A new sheet with its title and an empty column for its content.
    static QDialog *make(QWidget *parent, const QString &title, Margins margins = Margins::none);
    // The column of a sheet from `make`.
    static QVBoxLayout &column(QDialog &sheet);
    // Places `sheet` with its content in it, beside `beside` (a box on the screen that must stay in
    // sight) where it has the room, and opens it.
    static void open(QDialog &sheet, const std::optional<QRect> &beside = std::nullopt);
    // Closes a sheet that is no longer wanted without `owner` hearing of it (its slots would take the
    // close for the user's answer) and forgets it; the window goes once its events are done.
    template <typename Sheet> static void dismiss(QPointer<Sheet> &sheet, const QObject *owner)
    {
        dismissWindow(*sheet, owner);
        sheet = nullptr;
    }

private:
    static void dismissWindow(QDialog &sheet, const QObject *owner);
};
