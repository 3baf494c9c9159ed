#include "kit/SegmentedChoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedChoice::SegmentedChoice(const QString &title, const QList<std::pair<QString, QString>> &options,
                                 QWidget *parent)
    : QWidget(parent), m_options(options), m_group(new QButtonGroup(this))
{
    setAccessibleName(title);
    setObjectName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(options[i].first);
        button->setObjectName(options[i].first);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_group->addButton(button, i);
        row->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        m_value = m_options[id].second;
        Q_EMIT chosen(m_value);
    });
}

SegmentedChoice *SegmentedChoice::mapStyle(QWidget *parent)
{
    return new SegmentedChoice(QStringLiteral("Вид карты"),
                               {{QStringLiteral("Карта"), QStringLiteral("map")},
                                {QStringLiteral("Спутник"), QStringLiteral("satellite")}},
                               parent);
}

void SegmentedChoice::setValue(const QString &value)
{
    m_value = value;
    for (int i = 0; i < m_options.size(); ++i)
        m_group->button(i)->setChecked(m_options[i].second == value);
}
