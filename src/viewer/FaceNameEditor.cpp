/*
 * Lets the user name one face, detach it, ignore it or exclude it as not a person. FaceNameRules
 * reads the face from the store on each question and turns a decision into a store command;
 * FaceNameEditor lays out the widgets, forwards clicks to the rules and emits dismissed() after a
 * command goes out. Store signals run the other way: a catalog change renews the offered names and
 * perhaps the text, while busy and pending changes only recompute captions and enabled states in
 * refresh().
 */
#include "viewer/FaceNameEditor.h"

#include "kit/AlertBox.h"
#include "kit/DesignFont.h"
#include "kit/NameAutocomplete.h"
#include "kit/PlainLabel.h"
#include "kit/SuggestionDecision.h"
#include "model/CanonicalText.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

FaceNameRules::FaceNameRules(Store &store, QString faceID) : m_store(store), m_faceID(std::move(faceID)) {}

// Scans the catalog's faces by id and returns a copy, or nothing when the catalog has no such
// face, so callers must handle both.
std::optional<Face> FaceNameRules::face() const
{
    for (const Face &face : m_store.data().faces)
        if (CanonicalText::equal(face.id, m_faceID))
            return face;
    return std::nullopt;
}

// Empty too when the person of a confirmed face is not in the index.
QString FaceNameRules::prefill() const
{
    const auto found = face();
    if (!found || found->confirmed != 1)
        return QString();
    const Person *person = m_store.index().people.find(found->person);
    return person ? person->name : QString();
}

bool FaceNameRules::ignored() const
{
    const auto found = face();
    return found && found->ignored == 1;
}

QString FaceNameRules::hint() const
{
    return ignored()
               ? QStringLiteral("Сохранение имени вернёт выбранное лицо к распознаванию. Остальные лица не "
                                "изменятся.")
               : QStringLiteral("Изменится только выбранное лицо. Остальные снимки этого человека "
                                "останутся без изменений.");
}

bool FaceNameRules::canSave(const QString &name) const
{
    return !name.trimmed().isEmpty() && !m_store.busy();
}

bool FaceNameRules::simpleEnabled() const
{
    return !m_store.busy();
}

// Unlike simpleEnabled(), this needs the face itself, because notPerson() reads its state to
// choose what to do.
bool FaceNameRules::notPersonEnabled() const
{
    return !m_store.busy() && face().has_value();
}

bool FaceNameRules::save(const QString &name) const
{
    // Checked again here because Return in the name field arrives without passing through the save
    // button's enabled state.
    if (!canSave(name))
        return false;
    m_store.run({Command::assign, m_faceID, name.trimmed()});
    return true;
}

void FaceNameRules::detach() const
{
    m_store.run({Command::detach, m_faceID});
}

void FaceNameRules::toggleIgnored() const
{
    m_store.run({ignored() ? Command::unignore : Command::ignore, m_faceID});
}

// Has three outcomes: a missing face gives sent false and no person, so the form stays as it is; a
// confirmed one gives sent false and its person id, and nothing goes out until confirmNotPerson();
// any other face sends the command and sets sent.
std::optional<QString> FaceNameRules::notPerson(bool &sent) const
{
    sent = false;
    const auto found = face();
    if (!found)
        return std::nullopt;
    if (found->confirmed == 1)
        return found->person;
    m_store.run({Command::notPerson, m_faceID});
    sent = true;
    return std::nullopt;
}

// Takes the person id that notPerson() returned, so the command carries the person the question
// was about, even if the catalog changed while it was open.
void FaceNameRules::confirmNotPerson(const QString &person) const
{
    m_store.run({Command::notPerson, m_faceID, person});
}

FaceNameEditor::FaceNameEditor(Store &store, const QString &faceID, QWidget *parent)
    : QWidget(parent), m_store(store), m_rules(store, faceID),
      m_name(new NameAutocomplete(this, true, QStringLiteral("Введи имя нового человека"))),
      m_suggestion(new SuggestionDecision(store, faceID, this)), m_hint(new QLabel(this)),
      m_detach(new QPushButton(QStringLiteral("Человек без имени"), this)), m_ignore(new QPushButton(this)),
      m_notPerson(new QPushButton(QStringLiteral("Это не человек"), this)),
      m_save(new QPushButton(QStringLiteral("Сохранить имя"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("faceNameEditor"));
    setFixedWidth(380);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Кто на фотографии?"), this);
    QFont titleFont = DesignFont::scaled(title->font(), 1.3);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    // Its answers are its own and leave the form open.
    column->addWidget(m_suggestion);

    m_name->lineEdit()->setAccessibleName(QStringLiteral("Имя"));
    m_name->setNames(m_store.index().nameChoices);
    column->addWidget(m_name);
    m_hint->setWordWrap(true);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_hint);
    column->addWidget(m_detach);
    column->addWidget(m_ignore);
    column->addWidget(m_notPerson);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_cancel);
    bottom->addStretch(1);
    bottom->addWidget(m_save);
    m_save->setDefault(true);
    column->addLayout(bottom);

    // Filled before the signals below are connected, so the starting text sets off no refresh; the
    // one at the end covers it.
    m_name->setText(m_rules.prefill());
    // Remembered so that catalogChanged() can tell a change of this face's confirmation from other
    // catalog changes.
    if (const auto face = m_rules.face())
        m_seenConfirmed = face->confirmed;
    m_faceSeen = true;

    connect(m_name->lineEdit(), &QLineEdit::textChanged, this, &FaceNameEditor::refresh);
    // Return that picks a name from the list only fills the field; Return after that saves.
    connect(m_name, &NameAutocomplete::submitted, this, &FaceNameEditor::save);
    connect(m_save, &QPushButton::clicked, this, &FaceNameEditor::save);
    connect(m_cancel, &QPushButton::clicked, this, &FaceNameEditor::dismiss);
    connect(m_detach, &QPushButton::clicked, this, [this] {
        m_rules.detach();
        dismiss();
    });
    connect(m_ignore, &QPushButton::clicked, this, [this] {
        m_rules.toggleIgnored();
        dismiss();
    });
    connect(m_notPerson, &QPushButton::clicked, this, [this] {
        bool sent = false;
        const auto person = m_rules.notPerson(sent);
        if (sent) {
            dismiss();
            return;
        }
        if (!person)
            return;
        using Kind = MessageBoxButtons::Kind;
        // The answer comes later, so the callback holds a guarded pointer, which turns null if the
        // form is destroyed first.
        QPointer<FaceNameEditor> self(this);
        m_confirmation =
            AlertBox::open(this,
                           {.text = QStringLiteral("Исключить подтверждённое лицо?"),
                            .message = QStringLiteral("Рамка и имя этого лица будут удалены из каталога."),
                            .buttons = {{QStringLiteral("Это не человек"), Kind::destructive},
                                        {QStringLiteral("Отмена"), Kind::cancel, true}}},
                           [self, person = *person](qsizetype chosen) {
                               if (!self)
                                   return;
                               self->m_confirmation = nullptr;
                               // 0 is the index of the first button in the list above, the
                               // destructive one; any other answer leaves the form open.
                               if (chosen == 0) {
                                   self->m_rules.confirmNotPerson(person);
                                   self->dismiss();
                               }
                           });
    });
    connect(&m_store, &Store::dataChanged, this, &FaceNameEditor::catalogChanged);
    connect(&m_store, &Store::busyChanged, this, &FaceNameEditor::refresh);
    connect(&m_store, &Store::pendingDecisionIDsChanged, this, &FaceNameEditor::refresh);
    refresh();
}

// Finds a button by its current caption, so the ignore button answers to whichever of its two
// texts refresh() last set. isVisibleTo() does not ask whether the form itself is on screen, but
// skips a button that is hidden within it.
QPushButton *FaceNameEditor::button(const QString &text) const
{
    for (QPushButton *candidate : findChildren<QPushButton *>())
        if (candidate->text() == text && candidate->isVisibleTo(this))
            return candidate;
    return nullptr;
}

void FaceNameEditor::save()
{
    if (m_rules.save(m_name->text()))
        dismiss();
}

void FaceNameEditor::catalogChanged()
{
    // Names given meanwhile (in another window, by a finished command) are offered at once.
    m_name->setNames(m_store.index().nameChoices);
    const auto face = m_rules.face();
    const std::optional<qint64> confirmed = face ? std::optional<qint64>(face->confirmed) : std::nullopt;
    // The text is replaced only when the face becomes confirmed: going from 0 to 1 puts in the
    // person's name, while 1 to 0, a vanished face or an unrelated change keeps what the user
    // typed.
    if (confirmed != m_seenConfirmed) {
        m_seenConfirmed = confirmed;
        if (face && face->confirmed == 1)
            m_name->setText(m_rules.prefill());
    }
    refresh();
}

void FaceNameEditor::refresh()
{
    m_hint->setText(m_rules.hint());
    m_ignore->setText(m_rules.ignored() ? QStringLiteral("Вернуть к распознаванию")
                                        : QStringLiteral("Не распознавать это лицо"));
    m_detach->setEnabled(m_rules.simpleEnabled());
    m_ignore->setEnabled(m_rules.simpleEnabled());
    m_notPerson->setEnabled(m_rules.notPersonEnabled());
    m_save->setEnabled(m_rules.canSave(m_name->text()));
}

void FaceNameEditor::dismiss()
{
    Q_EMIT dismissed();
}
