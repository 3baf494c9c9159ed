#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QButtonGroup;

// A row of exclusive buttons for a few values; the title is its accessible name, not shown.
class SegmentedChoice : public QWidget
{
    Q_OBJECT

public:
    // (label, value) pairs in order.
    SegmentedChoice(const QString &title, const QList<std::pair<QString, QString>> &options,
                    QWidget *parent = nullptr);

    // The map style picker: "Карта" ("map") and "Спутник" ("satellite").
    static SegmentedChoice *mapStyle(QWidget *parent = nullptr);

    QString value() const { return m_value; }
    // Shows a value without reporting it; a value of no option selects none.
    void setValue(const QString &value);

Q_SIGNALS:
    void chosen(const QString &value);

private:
    QList<std::pair<QString, QString>> m_options;
    QButtonGroup *m_group;
    QString m_value;
};
