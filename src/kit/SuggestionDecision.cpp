/*
 * Asks whether one face shows the person proposed for it and hands the answer to the store as a
 * command. Only the face's ID is kept: the proposal is looked up in the store at each refresh and
 * again at each answer, so neither works from an old copy. Store signals lead to refresh, which
 * hides the widget or sets its text and buttons; a click leads to answer, which leaves the widget
 * itself unchanged.
 */
#include "kit/SuggestionDecision.h"

#include "kit/PlainLabel.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct Proposal
{
    QString faceID;
    QString personID;
    QString name;
};

// Empty unless the face is found, is neither confirmed nor ignored, has a suggested person, and
// that person is still in the people list, where the name comes from.
std::optional<Proposal> openProposal(const Store &store, const QString &faceID)
{
    const Face *face = store.index().faceTables().faces().find(faceID);
    if (!face || face->confirmed != 0 || face->ignored != 0 || !face->suggestedPerson)
        return std::nullopt;
    for (const Person &person : store.data().people)
        if (person.id == *face->suggestedPerson)
            return Proposal{face->id, person.id, person.name};
    return std::nullopt;
}

} // namespace

QString SuggestionDecision::question(const QString &name)
{
    return QStringLiteral("Это ") + name + u'?';
}

SuggestionDecision::SuggestionDecision(Store &store, QString faceID, QWidget *parent)
    : QWidget(parent), m_store(store), m_faceID(std::move(faceID)),
      m_question(plainPixelLabel(QString(), this, 18, QFont::DemiBold)),
      m_yes(new QPushButton(QStringLiteral("Да"), this)), m_no(new QPushButton(QStringLiteral("Нет"), this))
{
    setObjectName(QStringLiteral("suggestionDecision"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    column->addWidget(m_question);
    auto *answers = new QHBoxLayout;
    answers->setSpacing(14);
    m_yes->setToolTip(yesHelp);
    m_no->setToolTip(noHelp);
    // In a form the answers are never the button Enter presses.
    for (QPushButton *button : {m_yes, m_no}) {
        button->setAutoDefault(false);
        answers->addWidget(button);
    }
    answers->addStretch(1);
    column->addLayout(answers);
    connect(m_yes, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_no, &QPushButton::clicked, this, [this] { answer(false); });
    connect(&m_store, &Store::dataChanged, this, &SuggestionDecision::refresh);
    connect(&m_store, &Store::busyChanged, this, &SuggestionDecision::refresh);
    connect(&m_store, &Store::pendingDecisionIDsChanged, this, &SuggestionDecision::refresh);
    refresh();
}

void SuggestionDecision::refresh()
{
    const std::optional<Proposal> proposal = openProposal(m_store, m_faceID);
    // A hidden widget stays connected to the store, so a proposal that appears later brings it
    // back.
    setVisible(proposal.has_value());
    if (!proposal)
        return;
    m_question->setText(question(proposal->name));
    const bool answerable = !m_store.busy() && !m_store.pendingDecisionIDs().contains(proposal->faceID);
    m_yes->setEnabled(answerable);
    m_no->setEnabled(answerable);
}

void SuggestionDecision::answer(bool accept)
{
    const std::optional<Proposal> proposal = openProposal(m_store, m_faceID);
    // Tests the conditions of refresh again, as the buttons show only the state at the last
    // signal.
    if (!proposal || m_store.busy() || m_store.pendingDecisionIDs().contains(proposal->faceID))
        return;
    m_store.run({accept ? Command::acceptSuggestion : Command::rejectSuggestion, proposal->faceID,
                 proposal->personID});
}

void SuggestionDecision::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 7, 7);
    // The parts are fractions of 1, so 149 / 255.0 is about 0.58; the alpha of 0.12 lets the
    // background show through.
    painter.fillPath(box, QColor::fromRgbF(1, 149 / 255.0, 0, 0.12));
}
