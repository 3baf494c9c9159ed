/*
 * Builds the strip once, then keeps it a mirror of the view's state. Clicks and typing go out as
 * window commands or as a new search text; the controls change their look only when the view or
 * the store reports a change, which leads back to updateFromState or updateInspectorButton. The
 * search text travels both ways, so the connections and the comparison in updateFromState together
 * keep it from going round in a loop. The icons are drawn by hand in colours taken from the
 * palette.
 */
#include "mainwindow/TopBar.h"

#include "kit/ClassicButtonStyle.h"
#include "kit/ClassicPalette.h"
#include "kit/PaletteSymbols.h"
#include "kit/SymbolPainter.h"
#include "mainwindow/GearMenu.h"
#include "mainwindow/WindowFonts.h"
#include "store/Store.h"
#include "window/MainWindowController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The search field's magnifying glass, drawn so it matches on every desktop theme.
QIcon magnifierIcon(const QColor &colour)
{
    // 32 pixels at a ratio of 2 give a drawing area of 16 by 16, the units used by the coordinates
    // below.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(2.5, 2.5, 8.5, 8.5));
    // The circle has its centre at 6.75 and a radius of 4.25, so its rim on the diagonal lies at
    // about 6.75 + 4.25 × 0.71 = 9.8, where the handle starts.
    painter.drawLine(QPointF(9.8, 9.8), QPointF(13.5, 13.5));
    return QIcon(pixmap);
}

} // namespace

TopBar::TopBar(MainWindowController &window, QWidget *parent)
    : QWidget(parent), m_window(window),
      m_addFolders(new QPushButton(QStringLiteral("Добавить папки"), this)),
      m_photos(new QPushButton(QStringLiteral("Фотографии"), this)),
      m_people(new QPushButton(QStringLiteral("Люди"), this)), m_search(new QLineEdit(this)),
      m_inspector(new QToolButton(this)), m_gear(new GearMenu(this))
{
    setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);

    auto *mark = new QWidget(this);
    auto *markRow = new QHBoxLayout(mark);
    markRow->setContentsMargins(0, 0, 0, 0);
    markRow->setSpacing(8);
    auto *icon = new QLabel(mark);
    icon->setPixmap(SymbolPainter::applicationIcon().pixmap(42, 42));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Kestrela"), mark);
    title->setFont(WindowFonts::sized(font(), 20, true));
    auto *subtitle = new QLabel(QStringLiteral("Локальный фотоархив"), mark);
    subtitle->setFont(WindowFonts::sized(font(), 14));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    names->addWidget(title);
    names->addWidget(subtitle);
    markRow->addWidget(icon);
    markRow->addLayout(names);
    // The fixed width keeps the mark at its natural size, leaving spare room to the stretch and
    // the search field.
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(mark);

    row->addWidget(m_addFolders);

    auto *sections = new QWidget(this);
    sections->setAccessibleName(QStringLiteral("Раздел"));
    auto *sectionRow = new QHBoxLayout(sections);
    sectionRow->setContentsMargins(0, 0, 0, 0);
    sectionRow->setSpacing(0);
    for (QPushButton *button : {m_photos, m_people}) {
        // Both buttons get 124, so the two halves stay equal whatever the length of their labels;
        // the zero spacing above makes them touch.
        button->setFixedWidth(100 + 2 * 12);
        sectionRow->addWidget(button);
    }
    row->addWidget(sections);
    row->addStretch(1);

    m_search->setObjectName(QStringLiteral("archive-search"));
    m_search->setPlaceholderText(QStringLiteral("Поиск в архиве"));
    m_search->setAccessibleName(QStringLiteral("Найти человека, файл или описание"));
    m_search->setToolTip(QStringLiteral("Найти человека, файл или описание"));
    m_search->setClearButtonEnabled(true);
    // The lookup has to follow setClearButtonEnabled, which is what creates the button. The names
    // are skipped if it isn't found.
    if (QToolButton *clear = clearSearchButton()) {
        clear->defaultAction()->setText(clearSearchName);
        clear->defaultAction()->setToolTip(clearSearchName);
        clear->setAccessibleName(clearSearchName);
    }
    // The action starts with an empty icon, and the callback below draws it in the field's
    // placeholder colour.
    m_searchSymbol = m_search->addAction(QIcon(), QLineEdit::LeadingPosition);
    PaletteSymbols::follow(*m_search, [this] {
        m_searchSymbol->setIcon(magnifierIcon(PaletteSymbols::ink(*m_search, QPalette::PlaceholderText)));
    });
    m_search->setMinimumWidth(220);
    m_search->setMaximumWidth(350);
    m_search->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_search);

    m_inspector->setAutoRaise(true);
    m_inspector->setToolTip(QStringLiteral("Сведения о выделенной фотографии"));
    m_inspector->setAccessibleName(QStringLiteral("Сведения о фотографии"));
    m_inspector->setIconSize(QSize(23, 23));
    row->addWidget(m_inspector);
    m_gear->setFixedSize(34, 34);
    row->addWidget(m_gear);

    WindowCommands &commands = m_window.commands();
    connect(m_addFolders, &QPushButton::clicked, this, [&commands] { commands.addFolders(); });
    connect(m_photos, &QPushButton::clicked, this, [&commands] { commands.showPhotosSection(); });
    connect(m_people, &QPushButton::clicked, this, [&commands] { commands.showPeopleSection(); });
    // textEdited is emitted for the user's edits but not for setText, so text written by
    // updateFromState isn't sent back to the view as a new search.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_window.view().setSearch(text); });
    // The clear button changes the text without an edit signal.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The second condition stops an echo: when updateFromState empties the field, the view's
        // search is already empty and nothing is sent.
        if (text.isEmpty() && !m_window.view().search().isEmpty())
            m_window.view().setSearch(QString());
    });
    connect(m_search, &QLineEdit::returnPressed, this, [&commands] { commands.submitSearch(); });
    connect(m_inspector, &QToolButton::clicked, this, [&commands] { commands.toggleInspector(); });

    connect(&m_window.view(), &ContentView::changed, this, [this](ContentView::Field field) {
        if (field == ContentView::Field::tab || field == ContentView::Field::search)
            updateFromState();
        if (field == ContentView::Field::showInspector)
            updateInspectorButton();
    });
    connect(&m_window.store(), &Store::busyChanged, this, &TopBar::updateFromState);
    // The signals report later changes only, so the first state is read here.
    updateFromState();
    PaletteSymbols::follow(*m_inspector, [this] { updateInspectorButton(); });
}

QToolButton *TopBar::clearSearchButton() const
{
    // QLineEdit has no public accessor for this button, so it is found through the object name Qt
    // gives the action internally. The magnifier has a button in the field too, hence the
    // comparison by action. If Qt used another name, the result would be null, so callers must
    // check it.
    const auto *clear = m_search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"));
    for (QToolButton *button : m_search->findChildren<QToolButton *>())
        if (clear && button->defaultAction() == clear)
            return button;
    return nullptr;
}

void TopBar::updateFromState()
{
    const ContentView &view = m_window.view();
    ClassicButtonStyle::setSelected(m_photos, view.tab() == ContentView::photosTab);
    ClassicButtonStyle::setSelected(m_people, view.tab() == ContentView::peopleTab);
    // Each typed character comes back here through the view's change signal. Setting the same text
    // again would move the cursor to the end and drop the undo history, so someone typing in the
    // middle of a word would lose their place.
    if (m_search->text() != view.search())
        m_search->setText(view.search());
    const bool enabled = m_window.commands().addFoldersEnabled();
    m_addFolders->setEnabled(enabled);
    // The gear menu receives the same flag as the button, so the two can't disagree about whether
    // folders may be added.
    m_gear->update(m_window.commands().gearEntries(), enabled);
}

void TopBar::updateInspectorButton()
{
    const bool shown = m_window.view().showInspector();
    const ClassicPalette palette = ClassicPalette::of(*m_inspector);
    const QColor colour =
        shown ? palette.accent() : PaletteSymbols::ink(*m_inspector, QPalette::PlaceholderText);
    // 46 pixels at a ratio of 2 make 23 by 23, the icon size set in the constructor, so the
    // drawing isn't scaled.
    QPixmap pixmap(46, 46);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle runs from 1.5 to 21.5, which puts its centre at 11.5, half of 23 and the x of the
    // stem and dot below.
    const QRectF circle(1.5, 1.5, 20, 20);
    if (shown) {
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
    } else {
        painter.setPen(QPen(colour, 1.6));
    }
    painter.drawEllipse(circle);
    // On the filled disc the letter needs a contrasting colour; in the outline it shares the
    // ring's.
    painter.setPen(shown ? QPen(palette.content(), 2) : QPen(colour, 2));
    painter.drawLine(QPointF(11.5, 10), QPointF(11.5, 16.5));
    painter.drawPoint(QPointF(11.5, 6.8));
    painter.end();
    m_inspector->setIcon(QIcon(pixmap));
}

void TopBar::paintEvent(QPaintEvent *)
{
    const ClassicPalette palette = ClassicPalette::of(*this);
    // The gradient ends at the current height, so it is built anew for each paint and follows a
    // resize.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, palette.color(QColor::fromRgbF(0.99f, 0.98f, 0.97f), 0x302D29));
    gradient.setColorAt(1, palette.color(QColor::fromRgbF(0.94f, 0.93f, 0.91f), 0x2A2825));
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}
