#pragma once

#include "mainwindow/PhotoSortRules.h"

#include <QWidget>
#include <functional>

class QPushButton;

// The pair of sort buttons, file name first. It shows the order it is given and hands a click's new
// order to its owner, which stores it and shows it again through setSort; so two pairs bound to
// different settings never touch each other.
class PhotoSortButtons : public QWidget
{
    Q_OBJECT
public:
    static inline const QString nameText = QStringLiteral("Имя файла");
    static inline const QString dateText = QStringLiteral("Дата съёмки");
    static constexpr int nameMinimumWidth = 108;
    static constexpr int dateMinimumWidth = 112;

    explicit PhotoSortButtons(QWidget *parent = nullptr);

    PhotoSort sort() const { return m_sort; }
    void setSort(PhotoSort sort);

    QPushButton *nameButton() const { return m_name; }
    QPushButton *dateButton() const { return m_date; }

Q_SIGNALS:
    void sortChosen(PhotoSort sort);

private:
    void refresh();

    PhotoSort m_sort;
    QPushButton *m_name;
    QPushButton *m_date;
};
