/*
 * Keeps one shooting place in `m_value` and treats the widgets as a view of it. A user's change is
 * written into `m_value` first, then `edited` redraws the fields through `showValue` and reports
 * the value; `setValue` takes the same path without the report. City proposals arrive separately:
 * a query or a pick goes to `m_suggestions`, whose `changed` signal leads to `showSuggestions`.
 * The map picker and the resolving of a city answer through callbacks, which may come after the
 * editor is gone and so hold it by a `QPointer`.
 */
#include "map/ShootingPlaceEditor.h"

#include "kit/NameAutocomplete.h"
#include "kit/PlainLabel.h"
#include "kit/SheetWindow.h"
#include "map/CityProposalList.h"
#include "map/CitySuggestions.h"
#include "map/MapLocationPicker.h"
#include "model/ShootingPlaceEdits.h"
#include "platform/RegionNames.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *field(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    return edit;
}

// `setText` moves the cursor to the end and drops the selection and undo history. `showValue` runs
// after each keystroke, so without the comparison typing in the middle of a word would throw the
// cursor to its end.
void showText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

ShootingPlaceEditor::ShootingPlaceEditor(int count, QWidget *parent, CityGazetteer *gazetteer)
    : QWidget(parent), m_count(count),
      m_suggestions(new CitySuggestions(gazetteer ? *gazetteer : CityGazetteer::shared(), this)),
      m_country(
          new NameAutocomplete(this, false, QStringLiteral("Выбери страну"), QStringLiteral("Список стран"))),
      m_city(field(QStringLiteral("Начни вводить название"), this)),
      m_region(field(QStringLiteral("Область / регион"), this)),
      m_spot(field(QStringLiteral("Место, например название парка"), this)),
      m_mapButton(new QPushButton(QStringLiteral("Указать на карте…"), this)), m_coordinates(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("Страна"), this));
    m_country->setNames(RegionNames::russianCountryNames(), true);
    column->addWidget(m_country);
    column->addWidget(new QLabel(QStringLiteral("Город / населённый пункт"), this));
    auto *cityRow = new QHBoxLayout;
    cityRow->addWidget(m_city, 1);
    m_chevron = new QToolButton(this);
    m_chevron->setArrowType(Qt::DownArrow);
    m_chevron->setToolTip(QStringLiteral("Найти населённый пункт"));
    m_chevron->setAccessibleName(QStringLiteral("Найти населённый пункт"));
    cityRow->addWidget(m_chevron);
    column->addLayout(cityRow);
    m_proposals = new CityProposalList(this);
    m_proposals->setAccessibleName(QStringLiteral("Населённые пункты"));
    column->addWidget(m_proposals);
    m_mapButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    column->addWidget(m_mapButton);
    column->addWidget(m_region);
    column->addWidget(m_spot);
    // This call creates `m_derivedNote` and `m_confirmNames`, which `showValue` uses unchecked, so
    // it has to come before the first `showValue` at the end of the constructor.
    column->addWidget(derivedNamesNote());
    m_coordinates->setTextFormat(Qt::PlainText);
    m_coordinates->setForegroundRole(QPalette::PlaceholderText);
    m_coordinates->setFont(pixelFont(m_coordinates->font(), 13));
    m_coordinates->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_coordinates);
    m_resolving = busyIndicator(this);
    column->addWidget(m_resolving);
    m_failure = plainPixelLabel(QString(), this, 13);
    QPalette orange = m_failure->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    m_failure->setPalette(orange);
    column->addWidget(m_failure);

    m_country->lineEdit()->setFont(font());
    connect(m_country, &NameAutocomplete::textEdited, this, [this](const QString &text) {
        m_value.country = text;
        edited();
    });
    connect(m_city, &QLineEdit::textEdited, this, [this](const QString &text) {
        // `editCity` changes the value itself and tells whether there is anything to follow up; on
        // false neither a query nor a report is made.
        if (!m_value.editCity(text))
            return;
        // Typing reopens a list that a pick or the arrow button had closed. The flag is set before
        // the query so that `showSuggestions` finds the list allowed when the results come.
        m_showCities = true;
        m_suggestions->query(text, m_value.country);
        edited();
    });
    connect(m_chevron, &QToolButton::clicked, this, [this] {
        m_showCities = !m_showCities;
        // Only opening asks for proposals, using the city and country as they stand now; closing
        // just hides the rows already there.
        if (m_showCities)
            m_suggestions->query(m_value.city, m_value.country);
        showSuggestions();
    });
    connect(m_proposals, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pickProposal(m_proposals->row(item)); });
    // Activation lets a row be picked from the keyboard, which `itemClicked` does not report.
    connect(m_proposals, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { pickProposal(m_proposals->row(item)); });
    connect(m_suggestions, &CitySuggestions::changed, this, &ShootingPlaceEditor::showSuggestions);
    connect(m_region, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_value.region = text;
        edited();
    });
    connect(m_spot, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_value.place = text;
        edited();
    });
    connect(m_mapButton, &QPushButton::clicked, this, [this] {
        // One picker at a time. `WA_DeleteOnClose` below destroys it on closing, which clears the
        // `QPointer` and lets the button open a new one.
        if (m_picker)
            return;
        QPointer<ShootingPlaceEditor> self(this);
        const auto apply = [self](const ShootingLocation &picked) {
            if (!self)
                return;
            // The picked location replaces the whole value, names included, and is then reported
            // like a typed change.
            self->m_value = picked;
            self->edited();
        };
        // The picker is given the editor's window rather than the editor itself, so it can outlive
        // the editor; that is why `apply` checks `self`.
        m_picker = new MapLocationPicker(m_value, m_count, m_settings, apply, window());
        m_picker->setAttribute(Qt::WA_DeleteOnClose);
        SheetWindow::open(*m_picker);
    });
    showValue();
}

void ShootingPlaceEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The country is one field among the place's, in their size, whatever size the editor's sheet gives
    // its texts.
    if (event->type() == QEvent::FontChange)
        m_country->lineEdit()->setFont(font());
}

void ShootingPlaceEditor::setValue(const ShootingLocation &value,
                                   const std::optional<DerivedPlaceNames> &derived)
{
    // Calling without `derived` also drops the names kept from the value before, so a note about
    // another place cannot stay behind.
    m_value = value;
    m_derived = derived;
    showValue();
}

// The note and its box share one container, and `showValue` hides both at once through the note's
// parent. Placing the note elsewhere would make that call hide a different widget.
QWidget *ShootingPlaceEditor::derivedNamesNote()
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_derivedNote =
        plainPixelLabel(QStringLiteral("Страна, город и регион подобраны по координатам, в файле их нет."),
                        box, 13, QFont::Normal, true);
    column->addWidget(m_derivedNote);
    m_confirmNames = new QCheckBox(QStringLiteral("Записать их в файл"), box);
    column->addWidget(m_confirmNames);
    // `clicked` comes only from the user, while `toggled` would also fire when `showValue` sets
    // the box and report a confirmation nobody gave.
    connect(m_confirmNames, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_derived)
            return;
        m_derived->confirmed = checked;
        Q_EMIT derivedNamesEdited(*m_derived);
    });
    return box;
}

void ShootingPlaceEditor::pickProposal(int row)
{
    if (row < 0 || row >= m_suggestions->results().size())
        return;
    m_showCities = false;
    // A copy, because the results may be replaced by another query while this proposal is being
    // resolved.
    const CitySuggestions::Proposal proposal = m_suggestions->results()[row];
    QPointer<ShootingPlaceEditor> self(this);
    m_suggestions->resolve(proposal, m_value.country, [self](const ShootingLocation &resolved) {
        if (!self)
            return;
        // The city is merged into the value as it is when the answer arrives, so a spot typed in
        // the meantime is in the value being merged.
        self->m_value = ShootingPlaceEdits::withResolvedCity(self->m_value, resolved);
        // Cleared again because typing or the arrow button may have reopened the list while the
        // answer was awaited.
        self->m_showCities = false;
        self->edited();
    });
    // Closes the list at once and shows the busy indicator if the proposal is still being
    // resolved.
    showSuggestions();
}

// Brings the list, busy indicator and failure line in step with `m_suggestions`. Rows are added in
// the order of the results, without skipping, since `pickProposal` uses the row number as an index
// into them.
void ShootingPlaceEditor::showSuggestions()
{
    const QList<CitySuggestions::Proposal> &results = m_suggestions->results();
    QList<std::pair<QString, QString>> rows;
    for (const CitySuggestions::Proposal &proposal : results)
        rows.append({proposal.title, proposal.subtitle});
    m_proposals->setProposals(rows);
    const bool shown = m_showCities && !results.isEmpty();
    m_proposals->setVisible(shown);
    // The height is measured after `setProposals`, so it fits the new rows and not the previous
    // ones.
    if (shown)
        m_proposals->setFixedHeight(m_proposals->fittedHeight());
    m_resolving->setVisible(m_suggestions->resolving());
    m_failure->setText(m_suggestions->error());
    m_failure->setVisible(!m_suggestions->error().isEmpty());
}

// The fields are refreshed before the signal, so a listener that reads them finds what
// `valueEdited` carries.
void ShootingPlaceEditor::edited()
{
    showValue();
    Q_EMIT valueEdited(m_value);
}

void ShootingPlaceEditor::showValue()
{
    if (m_country->text() != m_value.country)
        m_country->setText(m_value.country);
    showText(m_city, m_value.city);
    showText(m_region, m_value.region);
    showText(m_spot, m_value.place);
    const std::optional<QString> coordinates = ShootingPlaceEdits::coordinateText(m_value);
    m_coordinates->setText(coordinates.value_or(QString()));
    m_coordinates->setVisible(coordinates.has_value());
    // Asked again after each edit, since the answer depends on the current value: once the guessed
    // names no longer count as shown in it, the note goes and the box is unchecked, though
    // `m_derived` itself is kept.
    const bool derived = m_derived && m_derived->shownIn(m_value);
    m_derivedNote->parentWidget()->setVisible(derived);
    m_confirmNames->setChecked(derived && m_derived->confirmed);
    showSuggestions();
}
