#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

// A row of controls that wraps: items keep their ideal size, a row ends when the next item would
// pass the available width, rows share their top edge and are neither centred nor justified. An
// item wider than the width stands alone in its row.
class ClassicActionFlow : public QLayout
{
    Q_OBJECT
public:
    explicit ClassicActionFlow(QWidget *parent = nullptr, int spacing = 8);
    ~ClassicActionFlow() override;

    // The arithmetic of the layout, for sizes given in order. Without a proposed width everything
    // stands in one row and the answer is that row's width.
    static QSize measure(const QList<QSize> &ideals, std::optional<int> proposedWidth, int spacing);
    static QList<QRect> place(const QList<QSize> &ideals, const QRect &bounds, int spacing);

    int spacing() const override;
    void setSpacing(int spacing) override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    QList<QSize> visibleIdeals() const;
    QSize withMargins(QSize size) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
};
