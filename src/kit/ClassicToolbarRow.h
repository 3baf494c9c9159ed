#pragma once

#include "kit/ClassicPanel.h"

class ClassicActionFlow;
class QLabel;

// A titled row of controls: the title in a column of its own, the controls wrapping beside it,
// all inside the panel look.
class ClassicToolbarRow : public ClassicPanel
{
    Q_OBJECT
public:
    explicit ClassicToolbarRow(const QString &title, QWidget *parent = nullptr);

    void addControl(QWidget *control);
    ClassicActionFlow *flow() const { return m_flow; }
    QLabel *title() const { return m_title; }

    static constexpr int titleWidth = 114;
    static constexpr int titleMinimumHeight = 32;
    static constexpr int titleSpacing = 10;

    // The title column shared with the trailing variant.
    static QLabel *makeTitle(const QString &title, QWidget *parent);

private:
    QLabel *m_title;
    ClassicActionFlow *m_flow;
};
