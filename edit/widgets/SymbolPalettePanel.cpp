/*
 * Builds the symbol palette: a fixed grid of numbered buttons, a strip of special characters drawn
 * as icons, and a group combo with a grid of sign buttons for the chosen group. Mouse presses on
 * every button are caught in eventFilter and turned into signals, not clicked. The left button
 * acts on press and the right button on release. setSignFolder loads the groups, and chooseGroup
 * rebuilds the sign grid each time the group changes. m_filling makes the combo's handler ignore
 * changes made by code.
 */
#include "edit/widgets/SymbolPalettePanel.h"

#include "edit/PaletteCommands.h"
#include "edit/SymbolPalette.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace tunola {

namespace {

    // The buttons shown, in rows: bar lines, ornaments and marks, accidentals and silent notes, line
    // marks, dynamics, then the marks without a character of their own.
    const int kShown[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23,
        24, 25, 27, 28, 29, 35, 36, 37, 38, 30, 31, 32, 33, 34, 47, 48, 84, 39, 40, 41, 42, 43, 44, 45, 46,
        49, 50, 51, 52, 81, 82, 83, 85, 86, 87, 89, 90, 88, 26, 22 };

    // What a command button shows: its mark's name, short.
    QString commandLabel(int button)
    {
        // Buttons 39..46 are labelled by position, so button 41 gives "p".
        static const char* const dynamics[] = { "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff" };
        if (button >= 39 && button <= 46)
            return QString::fromLatin1(dynamics[button - 39]);
        // An empty label means the button shows notation-font glyphs instead.
        switch (button) {
        case 30:
            return QStringLiteral("♪");
        case 31:
            return QStringLiteral("♬");
        case 32:
            return QStringLiteral("♬♬");
        case 33:
            return QStringLiteral("<");
        case 34:
            return QStringLiteral(">");
        case 47:
            return QStringLiteral("∿");
        case 48:
            return QStringLiteral("≀");
        case 84:
            return QStringLiteral("│");
        case 88:
            return QStringLiteral("3:");
        case 22:
            return QStringLiteral("A…");
        case 26:
            return QStringLiteral("⌐¬");
        default:
            return {};
        }
    }

    // The caption key of a command button's tooltip.
    QString commandKey(int button)
    {
        // Three buttons have keys of their own; the rest use paletteInsertKey, whose empty result
        // makes retranslate fall back to the face text.
        switch (button) {
        case 88:
            return QStringLiteral("ChgBeat");
        case 22:
            return QStringLiteral("FontSplSymbol(&U)");
        case 26:
            return QStringLiteral("ExtHouse");
        default:
            return paletteInsertKey(button);
        }
    }

} // namespace

SymbolPalettePanel::SymbolPalettePanel(Translate tr, const QString& notationFont, QWidget* parent)
    : QWidget(parent)
    , m_tr(std::move(tr))
    , m_font(notationFont)
{
    setObjectName(QStringLiteral("imgss"));
    // Indexed by button number, and the highest number in kShown is 90. Numbers not in kShown stay
    // null.
    m_fixed.resize(91, nullptr);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    // Eight buttons to a row: place 9 goes to row 1, column 1.
    int place = 0;
    QFont glyphs(m_font);
    glyphs.setPixelSize(18);
    // The panel font, bold and italic, for buttons with a text label.
    QFont words = font();
    words.setItalic(true);
    words.setBold(true);
    for (int n : kShown) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("imgss%1").arg(n));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        b->setFixedSize(30, 30);
        const QString label = commandLabel(n);
        if (label.isEmpty()) {
            // Uses the button's trimmed insertion text, or the button's single palette character
            // when that text is empty.
            const QString text = paletteInsertion(n, QString(), 8).trimmed();
            b->setFont(glyphs);
            b->setText(text.isEmpty() ? QString(paletteChar(n)) : text);
        } else {
            b->setFont(words);
            b->setText(label);
        }
        // Presses reach eventFilter, which decides between acting and removing by the mouse
        // button.
        b->installEventFilter(this);
        m_fixed[n] = b;
        grid->addWidget(b, place / 8, place % 8);
        ++place;
    }
    column->addLayout(grid);

    // The special characters without a button of their own, large enough to be told apart.
    m_special = new QListWidget(this);
    m_special->setObjectName(QStringLiteral("lstspels"));
    m_special->setFocusPolicy(Qt::NoFocus);
    m_special->setFlow(QListView::LeftToRight);
    m_special->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_special->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each entry shows its glyph's outline at 48 pixels: the notation font's line height is far
    // taller than its marks, so plain text would leave the list empty-looking.
    constexpr int kSpecial = 48;
    m_special->setIconSize(QSize(kSpecial, kSpecial));
    QFont large(m_font);
    large.setPixelSize(kSpecial);
    // The pixmap is made in device pixels so the icon stays sharp. A ratio that is not positive is
    // treated as 1.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    for (const QString& c : specialCharacters()) {
        QPainterPath path;
        path.addText(0, 0, large, c);
        QPixmap picture(QSize(kSpecial, kSpecial) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        // The path is laid out at the origin, so its bounding box is used to centre it.
        const QRectF box = path.boundingRect();
        // A character with an empty outline leaves a transparent icon.
        if (box.width() > 0 && box.height() > 0) {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            // Fits the outline into 44 pixels on its larger side. A box 20 wide and 30 high gives
            // min(44/30, 44/20) ≈ 1.47, and the translate moves its centre to (24, 24).
            const double scale = std::min((kSpecial - 4) / box.height(), (kSpecial - 4) / box.width());
            p.translate(kSpecial / 2.0 - box.center().x() * scale, kSpecial / 2.0 - box.center().y() * scale);
            p.scale(scale, scale);
            p.setPen(Qt::NoPen);
            p.setBrush(palette().text());
            p.drawPath(path);
        }
        auto* item = new QListWidgetItem(QIcon(picture), QString(), m_special);
        // The character is kept on the item and emitted on a double click.
        item->setData(Qt::UserRole, c);
        item->setToolTip(c);
    }
    // Tall enough for one icon row, both frame edges and 12 pixels.
    m_special->setFixedHeight(kSpecial + 2 * m_special->frameWidth() + 12);
    connect(m_special, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { Q_EMIT specialChosen(item->data(Qt::UserRole).toString()); });
    column->addWidget(m_special);

    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("lstSS"));
    m_groups->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_groups);
    m_groupName = new QLabel(this);
    column->addWidget(m_groupName);
    m_signGrid = new QGridLayout;
    m_signGrid->setSpacing(1);
    column->addLayout(m_signGrid);
    column->addStretch(1);
    // Skips changes made by clear, addItem, setItemText and setCurrentIndex in code, and the -1 of
    // an emptied combo.
    connect(m_groups, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling || i < 0)
            return;
        const QStringList skipped = chooseGroup(i);
        if (!skipped.isEmpty())
            Q_EMIT groupsSkipped(skipped);
    });
    // Also sets every fixed button's tooltip.
    retranslate();
}

void SymbolPalettePanel::retranslate()
{
    for (int n = 0; n < m_fixed.size(); ++n) {
        QToolButton* b = m_fixed[n];
        if (!b)
            continue;
        const QString key = commandKey(n);
        // The tooltip is the translated caption with '&' removed, or the button face when there is
        // no key.
        b->setToolTip(key.isEmpty() ? b->text() : m_tr(key).remove(u'&'));
    }
    // Renames groups in place without running chooseGroup.
    m_filling = true;
    for (int i = 0; i < m_groups->count() && i < m_groupFiles.size(); ++i)
        m_groups->setItemText(i, m_tr(m_groupFiles[i].key));
    m_filling = false;
    m_groupName->setText(m_groups->currentText());
}

QToolButton* SymbolPalettePanel::button(int number) const
{
    // Null for numbers out of range or not in kShown.
    return number >= 0 && number < m_fixed.size() ? m_fixed[number] : nullptr;
}

void SymbolPalettePanel::setSignFolder(const QString& folder)
{
    // Refills the combo under m_filling so that adding items does not run chooseGroup for each
    // one. With no groups it returns before choosing any.
    m_groupFiles = listSignGroups(folder);
    m_filling = true;
    m_groups->clear();
    for (const SignGroup& g : m_groupFiles)
        m_groups->addItem(m_tr(g.key));
    m_filling = false;
    if (m_groupFiles.isEmpty())
        return;
    const QStringList skipped = chooseGroup(0);
    if (!skipped.isEmpty())
        Q_EMIT groupsSkipped(skipped);
}

QStringList SymbolPalettePanel::chooseGroup(int index)
{
    // chooseSignGroup returns the index actually read, which may differ from the one asked for,
    // and the names it skipped. A negative index leaves the grid empty.
    const ChosenGroup chosen = chooseSignGroup(m_groupFiles, index);
    // The old sign buttons are deleted before the new ones are made. m_signs stays parallel to
    // m_signButtons, entry for entry.
    qDeleteAll(m_signButtons);
    m_signButtons.clear();
    m_signs.clear();
    if (chosen.index >= 0) {
        m_filling = true;
        // Moves the combo to the group read, guarded so this does not re-enter chooseGroup.
        m_groups->setCurrentIndex(chosen.index);
        m_filling = false;
        QFont glyphs(m_font);
        for (const Sign& s : chosen.read.signs) {
            // Signs without characters get no button, so positions in m_signs may differ from
            // positions in chosen.read.signs.
            if (s.chars.isEmpty())
                continue;
            auto* b = new QToolButton(this);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRaise(true);
            b->setFixedSize(36, 36);
            // Marks above a note are drawn larger than characters written as they are.
            glyphs.setPixelSize(s.kind == 0 ? 16 : 22);
            b->setFont(glyphs);
            b->setText(s.chars);
            b->setToolTip(s.line);
            b->installEventFilter(this);
            const int i = int(m_signButtons.size());
            // Seven to a row: the tenth sign (i = 9) goes to row 1, column 2.
            m_signGrid->addWidget(b, i / 7, i % 7);
            m_signButtons << b;
            m_signs << s;
        }
    }
    m_groupName->setText(m_groups->currentText());
    return chosen.skipped;
}

int SymbolPalettePanel::signCount() const { return int(m_signButtons.size()); }

// value gives nullptr for an index out of range.
QToolButton* SymbolPalettePanel::signButton(int i) const { return m_signButtons.value(i); }

// Every press and release of a tool button is swallowed here; other buttons of the mouse do
// nothing. Left press: right and release both false, so it acts. Left release: it only lifts the
// button. Right press: it only returns. Right release: it acts.
bool SymbolPalettePanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* b = qobject_cast<QToolButton*>(watched);
    if (!b || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    auto* e = static_cast<QMouseEvent*>(event);
    const bool right = e->button() == Qt::RightButton;
    if (!right && e->button() != Qt::LeftButton)
        return true;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    // The pressed look shows only while the left button is held.
    b->setDown(!release && !right);
    if (right != release) // left buttons act on the press, right ones on the release
        return true;
    // Sign buttons are checked first, then fixed buttons.
    const int sign = int(m_signButtons.indexOf(b));
    if (sign >= 0) {
        const Sign s = m_signs[sign];
        right ? Q_EMIT signRemoveWanted(s) : Q_EMIT signPressed(s);
        return true;
    }
    // A position in m_fixed is the button number, since m_fixed is indexed by number.
    const int n = int(m_fixed.indexOf(b));
    if (n >= 0)
        right ? Q_EMIT removeWanted(n) : Q_EMIT pressed(n);
    return true;
}

} // namespace tunola
