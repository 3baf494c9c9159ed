/*
 * Places controls in one of two arrangements, picked from the row's width. Both add methods only
 * record the control in a list and call arrange(), as each resize does; arrange() then rebuilds
 * the flow and the trailing box from those lists. The lists therefore hold the order of the
 * controls, and the layouts can be emptied at any time.
 */
#include "kit/ClassicTrailingToolbarRow.h"

#include "kit/ClassicActionFlow.h"
#include "kit/ClassicToolbarRow.h"

#include <QHBoxLayout>
#include <QLabel>

ClassicTrailingToolbarRow::ClassicTrailingToolbarRow(const QString &title, QWidget *parent)
    : ClassicPanel(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(contentsMargins());
    setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ClassicToolbarRow::titleSpacing);
    row->addWidget(ClassicToolbarRow::makeTitle(title, this), 0, Qt::AlignTop | Qt::AlignLeft);
    auto *flowHolder = new QWidget(this);
    m_flow = new ClassicActionFlow(flowHolder, 8);
    row->addWidget(flowHolder, 1, Qt::AlignTop);
    m_trailingHolder = new QWidget(this);
    m_trailingBox = new QHBoxLayout(m_trailingHolder);
    m_trailingBox->setContentsMargins(0, 0, 0, 0);
    m_trailingBox->setSpacing(trailingSpacing);
    m_trailingHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_trailingHolder, 0, Qt::AlignTop);
}

int ClassicTrailingToolbarRow::wideWidth(int contentIdealWidth, int trailingIdealWidth)
{
    const int stack = ClassicToolbarRow::titleWidth + ClassicToolbarRow::titleSpacing + contentIdealWidth +
                      ClassicToolbarRow::titleSpacing + trailingIdealWidth;
    // For widths 200 and 100 the stack is 114 + 10 + 200 + 10 + 100 = 434, raised to 440, and the
    // result is 472. The 2 * 16 must match the left and right margins set in ClassicPanel.
    return std::max(stack, wideMinimumWidth) + 2 * 16;
}

void ClassicTrailingToolbarRow::addControl(QWidget *control)
{
    m_content.append(control);
    arrange();
}

void ClassicTrailingToolbarRow::addTrailingControl(QWidget *control)
{
    m_trailing.append(control);
    arrange();
}

int ClassicTrailingToolbarRow::idealWidth(const QList<QWidget *> &controls, int spacing) const
{
    QList<QSize> ideals;
    for (QWidget *control : controls)
        ideals.append(control->sizeHint());
    return ClassicActionFlow::measure(ideals, std::nullopt, spacing).width();
}

void ClassicTrailingToolbarRow::resizeEvent(QResizeEvent *event)
{
    ClassicPanel::resizeEvent(event);
    arrange();
}

void ClassicTrailingToolbarRow::arrange()
{
    const bool wide = width() >= wideWidth(idealWidth(m_content, m_flow->spacing()),
                                           idealWidth(m_trailing, trailingSpacing));
    // Rebuild only when the arrangement or the controls changed, so resizing stays cheap.
    const qsizetype expectedInFlow = m_content.size() + (wide ? 0 : m_trailing.size());
    // A newly added control makes a list longer than its layout, which forces a rebuild even when
    // the arrangement stays the same. With 3 content and 2 trailing controls, the narrow flow must
    // hold 5.
    if (wide == m_wide && m_flow->count() == expectedInFlow &&
        (!wide || m_trailingBox->count() == m_trailing.size()))
        return;
    m_wide = wide;
    // This deletes the layout items only; the controls live on and are placed again below.
    while (m_flow->count() > 0)
        delete m_flow->takeAt(0);
    while (m_trailingBox->count() > 0)
        delete m_trailingBox->takeAt(0);
    // Moving a widget to another parent hides it; a control its owner hid stays hidden.
    auto move = [](QWidget *control, QWidget *parent) {
        // A new control without a parent also reports itself hidden, though no owner hid it, so it
        // is shown.
        const bool hidden = control->isHidden() && control->parentWidget() != nullptr;
        control->setParent(parent);
        control->setVisible(!hidden);
    };
    for (QWidget *control : m_content) {
        move(control, m_flow->parentWidget());
        m_flow->addWidget(control);
    }
    for (QWidget *control : m_trailing) {
        if (wide) {
            move(control, m_trailingHolder);
            m_trailingBox->addWidget(control);
        } else {
            move(control, m_flow->parentWidget());
            m_flow->addWidget(control);
        }
    }
    // An empty holder would still take up the row's spacing.
    m_trailingHolder->setVisible(wide && !m_trailing.isEmpty());
}
