#pragma once

#include "kit/ClassicPanel.h"

#include <QList>

class ClassicActionFlow;
class QHBoxLayout;

// A titled row with further controls at its trailing end. When the offered width cannot hold the
// wide arrangement at its ideal size, the trailing controls join the wrapping flow after the
// content controls instead.
class ClassicTrailingToolbarRow : public ClassicPanel
{
    Q_OBJECT
public:
    explicit ClassicTrailingToolbarRow(const QString &title, QWidget *parent = nullptr);

    void addControl(QWidget *control);
    void addTrailingControl(QWidget *control);
    bool isWide() const { return m_wide; }

    static constexpr int wideMinimumWidth = 440;
    static constexpr int trailingSpacing = 8;

    // The width the wide arrangement needs, panel padding included, for the content controls'
    // one-row width and the trailing controls' width.
    static int wideWidth(int contentIdealWidth, int trailingIdealWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();
    int idealWidth(const QList<QWidget *> &controls, int spacing) const;

    QList<QWidget *> m_content;
    QList<QWidget *> m_trailing;
    ClassicActionFlow *m_flow;
    QWidget *m_trailingHolder;
    QHBoxLayout *m_trailingBox;
    bool m_wide = true;
};
