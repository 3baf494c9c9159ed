/*
 * Makes the selectable texts, the wrapping buttons and the labelled rows of the inspector column.
 * The rows are built from the same texts, and each one decides anew at every resize whether its
 * value stands beside its label or under it.
 */
#include "details/InspectorLabels.h"

#include "details/MetadataSummary.h"
#include "details/WrappingPushButton.h"
#include "kit/PlainLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

namespace {

class DetailRow : public QWidget
{
public:
    DetailRow(const MetadataSummaryRow &row, QWidget *parent) : QWidget(parent)
    {
        setObjectName(row.label);
        setAccessibleName(row.text());
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(4);
        m_label = InspectorLabels::text(row.label + u':', this, true);
        // The label stays on one line, so its size hint is the full width that resizeEvent counts
        // with.
        m_label->setWordWrap(false);
        m_layout->addWidget(m_label, 0, Qt::AlignLeft | Qt::AlignTop);
        m_value = InspectorLabels::text(row.value.isEmpty() ? QStringLiteral("—") : row.value, this);
        m_value->setObjectName(QStringLiteral("value"));
        m_layout->addWidget(m_value, 1, Qt::AlignTop);
    }

protected:
    // With a label of 60, spacing of 4 and a value of 100 the row needs 164: at that width the
    // value stays beside the label, at 163 it goes under.
    void resizeEvent(QResizeEvent *event) override
    {
        // Measured as one unbroken line, whatever wrapping the value label does at its present
        // width.
        const int oneLine = m_value->fontMetrics().horizontalAdvance(m_value->text());
        const bool beside =
            m_label->sizeHint().width() + m_layout->spacing() + oneLine <= event->size().width();
        const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout *m_layout;
    QLabel *m_label;
    QLabel *m_value;
};

} // namespace

QLabel *InspectorLabels::text(const QString &text, QWidget *parent, bool secondary, qreal points,
                              QFont::Weight weight)
{
    QLabel *label = plainLabel(text, parent, points, weight, secondary);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *InspectorLabels::smallButton(const QString &text, QWidget *parent)
{
    auto *button = new WrappingPushButton(text, parent);
    button->setObjectName(text);
    // The size is relative to the button's own font, so it follows a larger or smaller one.
    button->setFont(scaledFont(button->font(), 0.92));
    return button;
}

QWidget *InspectorLabels::detailRow(const MetadataSummaryRow &row, QWidget *parent)
{
    return new DetailRow(row, parent);
}
