#pragma once

#include "kit/SheetButtonRow.h"

#include <QString>

class QBoxLayout;
class QDialog;
class QVBoxLayout;
class QWidget;

// The list the file sheets share: a scrolling column of rows, each followed by a divider.
class SheetList
{
public:
    SheetList(QBoxLayout &column, QWidget &owner, int minimumHeight, int maximumHeight);

    QWidget *content() const { return m_content; }
    void clear();
    void addRow(QWidget *row);
    // A row with no divider (the empty-state text).
    void addText(QWidget *text);

private:
    QWidget *m_content;
    QVBoxLayout *m_rows;
};

// The bottom row of a confirmation: "Отмена", space, the destructive action; no busy indicator.
SheetButtonRow confirmationRow(QBoxLayout &column, QWidget &owner, QDialog &sheet,
                               const QString &actionTitle);
