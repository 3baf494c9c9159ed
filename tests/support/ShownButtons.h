#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <algorithm>

// The titles of the buttons `window` shows, left to right as they are laid out on screen.
inline QStringList buttonsLeftToRight(QWidget &window)
{
    window.show();
    QApplication::processEvents();
    QList<QAbstractButton *> shown;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->isVisibleTo(&window))
            shown.append(button);
    const auto left = [&window](const QAbstractButton *button) {
        return button->mapTo(&window, QPoint()).x();
    };
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const QAbstractButton *a, const QAbstractButton *b) { return left(a) < left(b); });
    QStringList titles;
    for (const QAbstractButton *button : shown)
        titles.append(button->text());
    return titles;
}
