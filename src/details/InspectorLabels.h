#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;
struct MetadataSummaryRow;

// The inspector column's texts, buttons and labelled rows.
namespace InspectorLabels {

// Texts of the column can be selected and copied.
QLabel *text(const QString &text, QWidget *parent, bool secondary = false, qreal points = 0,
             QFont::Weight weight = QFont::Normal);
// The column is narrow: a long title goes on to a second line instead of widening the column.
QPushButton *smallButton(const QString &text, QWidget *parent);
// A labelled row: the label in the secondary colour, the value beside it as plain text. A value that
// does not fit beside its label on one line goes under it, across the column, rather than wrapping
// down the narrow strip the label leaves (a place named from its point broke as "(по" / "координатам)").
QWidget *detailRow(const MetadataSummaryRow &row, QWidget *parent);

} // namespace InspectorLabels
