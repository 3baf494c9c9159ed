#pragma once

#include <QString>
#include <functional>

// A status that names files by their paths in «…» must keep the file names when it is cut to one
// line: the names are what the user looks for ("Не удалось прочитать: 1 файл — «…»"). The folders
// of the quoted paths go first, one at a time from the front of the longest path ("«…/Плёнка/a.jpg»"),
// until the text fits; only then is the text itself cut, at its end: a status says what was done and
// its counts before it names files, so what is cut is the least of it.
namespace StatusTextFit {

struct Fitted
{
    QString text;
    // False when even the paths cut to their file names do not fit.
    bool fits = true;

    friend bool operator==(const Fitted &, const Fitted &) = default;
};

Fitted fit(const QString &text, const std::function<bool(const QString &)> &fits);

} // namespace StatusTextFit
