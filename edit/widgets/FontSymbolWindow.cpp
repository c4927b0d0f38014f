/*
 * The grid paints the character of each cell in the current family as a scaled outline, maps
 * pointer positions to cell indices, and reports clicks and tooltips only while a family is set.
 * The dialog joins two font lists, the grid, a text field and two direction buttons. A choice from
 * either list goes through chooseFont, which checks the family, points the grid and field at it
 * and lines both lists up. Grid clicks append the cell's character to the field, and IntoDoc emits
 * the font, the typed text and the direction. chosenFont reads the grid's family, so the grid
 * holds the one current choice.
 */
#include "edit/widgets/FontSymbolWindow.h"

#include "edit/PaletteCommands.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace tunola {

namespace {
    // The smallest side of a cell in pixels. Cells grow with the widget but never shrink below
    // this.
    constexpr int kCell = 40;
    // Ceiling division so a partly filled last row still counts; for example, 94 cells over 12
    // columns gives 8 rows.
    constexpr int kRows = (kFontSymbolCells + FontSymbolGrid::kColumns - 1) / FontSymbolGrid::kColumns;
} // namespace

FontSymbolGrid::FontSymbolGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("picsel"));
    setMouseTracking(true);
    // Making the full hint the minimum keeps every cell at least kCell square.
    setMinimumSize(sizeHint());
}

// The extra pixel leaves room for the right and bottom frame lines, which are drawn on the
// half-pixel edge.
QSize FontSymbolGrid::sizeHint() const { return { kColumns * kCell + 1, kRows * kCell + 1 }; }

void FontSymbolGrid::setSymbolFont(const QString& family)
{
    m_family = family;
    update();
}

QRect FontSymbolGrid::cellRect(int k) const
{
    // The cell size is floored from the current size and clamped. For example, a width of 601
    // gives 600 / 12 = 50 px, while a width of 300 would give 25 and is raised to 40.
    const int w = std::max(kCell, (width() - 1) / kColumns);
    const int h = std::max(kCell, (height() - 1) / kRows);
    // Cells run in row-major order: cell 13 sits in column 1, row 1.
    return { (k % kColumns) * w, (k / kColumns) * h, w, h };
}

int FontSymbolGrid::cellAt(QPoint p) const
{
    // Cells do not overlap, so the first hit is the only hit. The strip left over by flooring, and
    // the empty tail of the last row, give -1.
    for (int k = 0; k < kFontSymbolCells; ++k)
        if (cellRect(k).contains(p))
            return k;
    return -1;
}

void FontSymbolGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setRenderHint(QPainter::Antialiasing);
    // The 26-point size only builds the outline; the final size comes from the scale below.
    QFont font(m_family);
    font.setPointSizeF(26);
    for (int k = 0; k < kFontSymbolCells; ++k) {
        // The half-pixel inset puts the 1-pixel pen on whole pixels.
        const QRectF cell = QRectF(cellRect(k)).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(palette().mid().color(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell);
        // Without a family, only the empty frames are drawn.
        if (m_family.isEmpty())
            continue;
        // The outline of the character, scaled to fill the cell with its proportions kept.
        QPainterPath path;
        path.addText(0, 0, font, QString(fontSymbolCell(k)));
        const QRectF box = path.boundingRect();
        // A glyph with no outline is skipped, which also avoids dividing by zero in the scale.
        if (box.width() <= 0 || box.height() <= 0)
            continue;
        const QRectF room = cell.adjusted(4, 4, -4, -4);
        // The smaller ratio keeps the proportions. For example, a 32×32 room and a box 16 wide and
        // 24 high give min(32/24, 32/16) ≈ 1.33.
        const double scale = std::min(room.height() / box.height(), room.width() / box.width());
        p.save();
        // Moves the scaled box centre onto the room centre. save and restore keep this transform
        // from piling up from one cell to the next.
        p.translate(
            room.center().x() - box.center().x() * scale, room.center().y() - box.center().y() * scale);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().text());
        p.drawPath(path);
        p.restore();
    }
}

void FontSymbolGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // The hit test uses the release point, so pressing in one cell and releasing in another picks
    // the second cell.
    const int k = cellAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && k >= 0 && !m_family.isEmpty())
        Q_EMIT cellClicked(k);
}

bool FontSymbolGrid::event(QEvent* e)
{
    // Tooltips are handled here and the event is reported as handled, so the base class shows no
    // tooltip of its own.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int k = cellAt(help->pos());
        if (k >= 0 && !m_family.isEmpty())
            QToolTip::showText(help->globalPos(), QString(fontSymbolCell(k)), this, cellRect(k));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

FontSymbolWindow::FontSymbolWindow(
    const QStringList& fonts, std::function<bool(const QString&)> canDraw, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_tr(std::move(tr))
    , m_canDraw(std::move(canDraw))
{
    setObjectName(QStringLiteral("SplSignSel"));
    auto* column = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    m_fonts = new QComboBox;
    m_fonts->setObjectName(QStringLiteral("lstfont"));
    m_fonts->addItems(fonts);
    // An index of -1 leaves both lists unselected until chooseFont picks a font.
    m_fonts->setCurrentIndex(-1);
    m_symbolFonts = new QComboBox;
    m_symbolFonts->setObjectName(QStringLiteral("lstsymbolfont"));
    m_symbolFonts->addItems({ QStringLiteral("LFss2"), QStringLiteral("LFss_A") });
    m_symbolFonts->setCurrentIndex(-1);
    lists->addWidget(m_fonts, 2);
    lists->addWidget(m_symbolFonts, 1);
    column->addLayout(lists);
    m_grid = new FontSymbolGrid;
    column->addWidget(m_grid, 1);
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("txtsel"));
    column->addWidget(m_text);
    auto* bottom = new QHBoxLayout;
    m_horizontal = new QRadioButton;
    m_vertical = new QRadioButton;
    m_horizontal->setChecked(true);
    bottom->addWidget(m_horizontal);
    bottom->addWidget(m_vertical);
    bottom->addStretch(1);
    m_intoDoc = new QPushButton;
    // As the default button, IntoDoc is triggered by Enter.
    m_intoDoc->setDefault(true);
    m_close = new QPushButton;
    bottom->addWidget(m_intoDoc);
    bottom->addWidget(m_close);
    column->addLayout(bottom);

    // activated fires only on a user's pick, not on setCurrentIndex, so the list updates inside
    // chooseFont do not come back through these connections.
    connect(m_fonts, &QComboBox::activated, this, [this](int i) { chooseFont(m_fonts->itemText(i)); });
    connect(m_symbolFonts, &QComboBox::activated, this,
        [this](int i) { chooseFont(m_symbolFonts->itemText(i)); });
    connect(m_grid, &FontSymbolGrid::cellClicked, this, &FontSymbolWindow::clickCell);
    // The three values are read when the button is clicked. The dialog does not close itself.
    connect(m_intoDoc, &QPushButton::clicked, this,
        [this] { Q_EMIT intoDocWanted(chosenFont(), typed(), vertical()); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // At this point `message` is still an empty function, so if the first symbol font is refused
    // during construction, a message box is shown.
    retranslate();
    // The window opens on the first symbol font: its marks are what the window is mostly for.
    chooseFont(m_symbolFonts->itemText(0));
}

void FontSymbolWindow::retranslate()
{
    // Each visible text is looked up again through m_tr, so calling this after a language change
    // updates the whole window.
    setWindowTitle(m_tr(QStringLiteral("SplSignSel")));
    m_horizontal->setText(m_tr(QStringLiteral("HDirection")));
    m_vertical->setText(m_tr(QStringLiteral("VDirection")));
    m_intoDoc->setText(m_tr(QStringLiteral("IntoDoc")));
    m_close->setText(m_tr(QStringLiteral("Tip_Close")));
}

bool FontSymbolWindow::chooseFont(const QString& family)
{
    // A nested call made while a choice is in progress returns false and shows no message.
    if (m_choosing)
        return false;
    m_choosing = true;
    // An empty family is always refused. With no canDraw check, any non-empty family is accepted.
    const bool drawable = !family.isEmpty() && (!m_canDraw || m_canDraw(family));
    if (drawable) {
        m_grid->setSymbolFont(family);
        // The field shows the typed characters in the chosen family at 12 points.
        QFont typedFont(family);
        typedFont.setPointSize(12);
        m_text->setFont(typedFont);
        // The lists show where the font came from; the other list no longer has a choice.
        m_fonts->setCurrentIndex(m_fonts->findText(family, Qt::MatchFixedString));
        // findText gives -1 for a name the list lacks, which clears that list's selection. The
        // match ignores case.
        m_symbolFonts->setCurrentIndex(m_symbolFonts->findText(family, Qt::MatchFixedString));
    }
    // The flag is cleared before the message, so a message handler may choose a font again.
    m_choosing = false;
    // On refusal, the grid, field and lists keep the previous font.
    if (!drawable) {
        if (message)
            message(QStringLiteral("Err_NotTTFFont"));
        else
            QMessageBox::information(
                this, m_tr(QStringLiteral("Msg_Tips")), m_tr(QStringLiteral("Err_NotTTFFont")));
    }
    return drawable;
}

QString FontSymbolWindow::typed() const { return m_text->text(); }

// Starts as false, because the horizontal button is checked at construction.
bool FontSymbolWindow::vertical() const { return m_vertical->isChecked(); }

void FontSymbolWindow::clickCell(int k)
{
    // Does nothing while no font is chosen or when k is out of range. insert places the character
    // at the cursor and replaces any selected text.
    if (chosenFont().isEmpty() || k < 0 || k >= kFontSymbolCells)
        return;
    m_text->insert(QString(fontSymbolCell(k)));
}

} // namespace tunola
