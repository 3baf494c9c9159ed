#include "kit/SegmentedChoice.h"

#include "kit/ClassicButtonStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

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
        // The chosen segment takes the application's selected face, as the top bar's sections do:
        // a checked tool button on a dark palette is all but the shade of the others.
        auto *button = new QPushButton(options[i].first, this);
        button->setObjectName(options[i].first);
        // In a sheet a segment is never the button that Enter presses.
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_group->addButton(button, i);
        row->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        setValue(m_options[id].second);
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
        ClassicButtonStyle::setSelected(m_group->button(i), m_options[i].second == value);
}
