#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A plain text among the heading toolbar's buttons, in their label's size.
QLabel *headingToolbarLabel(QWidget *parent);

// An active filter of the heading: what it keeps (after the map pin, for a place) and the button that
// resets it. The text wraps within a narrow column instead of being cut, so the filter is always
// named whole.
class HeadingFilter : public QWidget
{
    Q_OBJECT
public:
    // The drawn symbols of the heading, the pin among them.
    static constexpr int symbolSize = 14;

    HeadingFilter(const QString &resetText, bool pinned, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    QPushButton *resetButton() const { return m_reset; }
    // On one line: a label that wraps would offer a narrower, taller shape even where the line has room.
    QSize sizeHint() const override;

private:
    QLabel *m_label;
    QPushButton *m_reset;
};
