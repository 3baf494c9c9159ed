/*
 * Turns the chosen modes and typed texts for description and keywords into a MetadataChanges.
 * Clearing sets an empty value without a mode, adding sets the value together with its mode, and
 * keeping leaves both fields unset. ready() and changes() read the keywords through the same
 * keywordLines(), so they agree on what counts as a keyword. changes() does not ask ready()
 * itself: adding a blank description still comes out as a change.
 */
#include "model/MetadataTextEdits.h"

QString MetadataTextModes::title(MetadataTextMode mode)
{
    switch (mode) {
    case MetadataTextMode::keep:
        return QStringLiteral("Не менять");
    case MetadataTextMode::add:
        return QStringLiteral("Добавить");
    case MetadataTextMode::clear:
        return QStringLiteral("Очистить");
    }
    return {};
}

QString MetadataTextModes::rawValue(MetadataTextMode mode)
{
    switch (mode) {
    case MetadataTextMode::keep:
        return QStringLiteral("keep");
    case MetadataTextMode::add:
        return QStringLiteral("add");
    case MetadataTextMode::clear:
        return QStringLiteral("clear");
    }
    return {};
}

std::optional<MetadataTextMode> MetadataTextModes::fromRawValue(const QString &raw)
{
    // Searching through rawValue() gives both directions one set of words; a mode absent from
    // allCases would not be found here.
    for (MetadataTextMode mode : allCases)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

bool MetadataTextEdits::changed() const
{
    return descriptionMode != MetadataTextMode::keep || keywordMode != MetadataTextMode::keep;
}

bool MetadataTextEdits::ready() const
{
    if (descriptionMode == MetadataTextMode::add && description.trimmed().isEmpty())
        return false;
    if (keywordMode == MetadataTextMode::add && keywordLines().isEmpty())
        return false;
    return true;
}

namespace {

bool isKeywordBlank(QChar c)
{
    // The category Separator_Space takes in the no-break space as well as the plain one; the tab
    // is a control character and has to be named.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedKeyword(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isKeywordBlank(line[begin]))
        ++begin;
    while (end > begin && isKeywordBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<QString> MetadataTextEdits::keywordLines() const
{
    // A carriage return and line feed make an empty piece between them, which is dropped like any
    // empty line, so they count as one break without a case of their own.
    QList<QString> lines;
    const QStringView text(keywords);
    qsizetype start = 0;
    // Runs one step past the last character so that the piece after the last break is taken too;
    // the size test comes first, so text[i] is not read there. The text "red car", two line feeds
    // and " sea " gives "red car" and "sea".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        const QStringView keyword = trimmedKeyword(text.sliced(start, i - start));
        if (!keyword.isEmpty())
            lines.append(keyword.toString());
        start = i + 1;
    }
    return lines;
}

MetadataChanges MetadataTextEdits::changes() const
{
    MetadataChanges out;
    if (descriptionMode == MetadataTextMode::clear) {
        out.description = QString();
    } else if (descriptionMode == MetadataTextMode::add) {
        out.description = description;
        out.descriptionMode = MetadataTextModes::rawValue(MetadataTextMode::add);
    }
    if (keywordMode == MetadataTextMode::clear) {
        out.keywords = QList<QString>();
    } else if (keywordMode == MetadataTextMode::add) {
        out.keywords = keywordLines();
        out.keywordsMode = MetadataTextModes::rawValue(MetadataTextMode::add);
    }
    return out;
}
