#pragma once

#include <QString>

// The shooting date as the metadata editors show and send it: the file's "2021-07-04T10:22:33" is
// the date field "04.07.2021" and the time field "10:22:33"; typed fields become the change object's
// "shotDate", which the backend reads as a year alone or as "date time".
namespace ShotDateText {

// A full date reads day.month.year and a year stays a year; a date the field could not send back as
// it is (a year and a month) shows nothing, so saving never writes a date the user did not type.
QString date(const QString &shotDate);
QString time(const QString &shotDate);
// The "shotDate" of a typed date that is not blank: four characters are a year and go alone; any
// other date is followed by one space and the time as typed, or by "00:00:00" when the time is blank.
QString value(const QString &date, const QString &time);

} // namespace ShotDateText
