#pragma once

#include "model/DuplicateReport.h"

#include <QWidget>
#include <functional>

class ComparisonImageView;
class Images;
class QComboBox;
class QLabel;
class QVBoxLayout;

// The side-by-side comparison of two files of one group: a picker per side, each side's image with
// its own zoom and offset, the size line and the full path.
class DuplicateComparisonView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize sheetSize{1150, 730};

    // The first member on the left, the second on the right; a group of one leaves the right side's
    // picker alone with nothing chosen.
    DuplicateComparisonView(const DuplicateGroup &group, Images &images, std::function<void()> dismiss,
                            QWidget *parent = nullptr);

    const QString &left() const { return m_sides[0].selected; }
    const QString &right() const { return m_sides[1].selected; }
    // The side's image view, null while its choice names no member.
    ComparisonImageView *image(int side) const { return m_sides[side].image; }
    QComboBox *picker(int side) const { return m_sides[side].picker; }
    QLabel *help() const { return m_help; }
    void choose(int side, const QString &id);

private:
    struct Side
    {
        QString selected;
        QComboBox *picker = nullptr;
        QWidget *details = nullptr;
        ComparisonImageView *image = nullptr;
        QVBoxLayout *column = nullptr;
    };

    void buildPanel(int side, QWidget *panel);
    void showMember(int side);

    DuplicateGroup m_group;
    Images &m_images;
    QLabel *m_help = nullptr;
    Side m_sides[2];
};
