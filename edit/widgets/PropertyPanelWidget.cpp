/*
 * Edits the position, size, angle, font, colour and options of whatever the window shows in it.
 * The window fills the widgets with showPanel and reads typed values back with readPanel when
 * "Change", or Return in a number box, emits changeRequested. Font, size, styles, mode and colour
 * are reported at once through their own signals. m_filling is raised while code fills the
 * widgets, so the Word/Note buttons do not report a choice the user did not make. With the lock
 * checked, editing width or height recomputes the other from the proportions given to
 * setProportions.
 */
#include "edit/widgets/PropertyPanelWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace tunola {

namespace {
    // Colours are held as an int with red in the lowest byte, green in the next and blue in the
    // third, so 0x0000ff gives red; higher bits are ignored.
    QColor fromBgr(int32_t bgr) { return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }

    // The rectangle is offset by half a pixel so the one-pixel outline falls on whole pixels; the
    // 28 by 16 size matches the swatch button's icon size.
    QIcon swatchIcon(int32_t bgr)
    {
        QPixmap pm(28, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(QColor(0x55, 0x5b, 0x66));
        p.setBrush(fromBgr(bgr));
        p.drawRoundedRect(QRectF(0.5, 0.5, 27, 15), 3, 3);
        return QIcon(pm);
    }

    QLineEdit* numberBox(QWidget* parent, bool allowNegative)
    {
        auto* e = new QLineEdit(parent);
        // Only the position and angle boxes accept negatives; width and height start at 0. The
        // validator is parented to the edit, so it is deleted with it.
        e->setValidator(new QIntValidator(allowNegative ? -100000 : 0, 100000, e));
        e->setMaximumWidth(70);
        return e;
    }
} // namespace

PropertyPanelWidget::PropertyPanelWidget(QWidget* parent)
    : QWidget(parent)
    , m_tr([](const QString& k) { return k; })
{
    setObjectName(QStringLiteral("propertyPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    // Box and angle.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    m_labelX = new QLabel(this);
    m_labelY = new QLabel(this);
    m_labelW = new QLabel(this);
    m_labelH = new QLabel(this);
    m_labelAngle = new QLabel(this);
    m_x = numberBox(this, true);
    m_y = numberBox(this, true);
    m_w = numberBox(this, false);
    m_h = numberBox(this, false);
    m_angle = numberBox(this, true);
    m_x->setObjectName(QStringLiteral("panelX"));
    m_y->setObjectName(QStringLiteral("panelY"));
    m_w->setObjectName(QStringLiteral("panelW"));
    m_h->setObjectName(QStringLiteral("panelH"));
    m_angle->setObjectName(QStringLiteral("panelAngle"));
    grid->addWidget(m_labelX, 0, 0);
    grid->addWidget(m_x, 0, 1);
    grid->addWidget(m_labelY, 0, 2);
    grid->addWidget(m_y, 0, 3);
    grid->addWidget(m_labelW, 1, 0);
    grid->addWidget(m_w, 1, 1);
    grid->addWidget(m_labelH, 1, 2);
    grid->addWidget(m_h, 1, 3);
    grid->addWidget(m_labelAngle, 2, 0);
    grid->addWidget(m_angle, 2, 1);
    column->addLayout(grid);
    m_lock = new QCheckBox(this);
    m_lock->setObjectName(QStringLiteral("LockW-H-R"));
    column->addWidget(m_lock);

    // Font box with the Word/Note choice.
    auto* modes = new QHBoxLayout;
    m_word = new QRadioButton(this);
    m_note = new QRadioButton(this);
    m_word->setObjectName(QStringLiteral("Word"));
    m_note->setObjectName(QStringLiteral("Note"));
    auto* group = new QButtonGroup(this);
    group->addButton(m_word);
    group->addButton(m_note);
    // The two buttons form an exclusive group, so checking one unchecks the other; Note is checked
    // at the start.
    m_note->setChecked(true);
    modes->addWidget(m_word);
    modes->addWidget(m_note);
    modes->addStretch(1);
    column->addLayout(modes);
    m_font = new QComboBox(this);
    m_font->setObjectName(QStringLiteral("fontBox"));
    m_font->setMaxVisibleItems(20);
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_font->setMinimumContentsLength(12);
    column->addWidget(m_font);

    auto* style = new QHBoxLayout;
    m_labelSize = new QLabel(this);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("sizeBox"));
    m_size->setEditable(true);
    // The size box accepts typed whole sizes from 1 to 400 and lists the common ones.
    m_size->setValidator(new QIntValidator(1, 400, m_size));
    for (int s : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 36, 48, 72 })
        m_size->addItem(QString::number(s));
    m_size->setMaximumWidth(64);
    m_bold = new QToolButton(this);
    m_italic = new QToolButton(this);
    m_bold->setObjectName(QStringLiteral("boldButton"));
    m_italic->setObjectName(QStringLiteral("italicButton"));
    for (QToolButton* b : { m_bold, m_italic }) {
        b->setCheckable(true);
        b->setAutoRaise(true);
    }
    QFont bf = m_bold->font();
    bf.setBold(true);
    m_bold->setFont(bf);
    m_bold->setText(QStringLiteral("B"));
    QFont itf = m_italic->font();
    itf.setItalic(true);
    m_italic->setFont(itf);
    m_italic->setText(QStringLiteral("I"));
    m_labelColour = new QLabel(this);
    m_swatch = new QToolButton(this);
    m_swatch->setObjectName(QStringLiteral("colourSwatch"));
    m_swatch->setAutoRaise(true);
    m_swatch->setIconSize(QSize(28, 16));
    m_swatch->setIcon(swatchIcon(0));
    style->addWidget(m_labelSize);
    style->addWidget(m_size);
    style->addWidget(m_bold);
    style->addWidget(m_italic);
    style->addStretch(1);
    style->addWidget(m_labelColour);
    style->addWidget(m_swatch);
    column->addLayout(style);

    m_align = new QCheckBox(this);
    m_barEqu = new QCheckBox(this);
    m_barCount = new QCheckBox(this);
    m_align->setObjectName(QStringLiteral("AlignWithNote"));
    m_barEqu->setObjectName(QStringLiteral("Cap_BarEquSpilt"));
    m_barCount->setObjectName(QStringLiteral("AllowBarCount"));
    for (QCheckBox* c : { m_align, m_barEqu, m_barCount }) {
        // The three options start disabled; showPanel enables each one as the shown item allows.
        c->setEnabled(false);
        column->addWidget(c);
    }
    // Only lyric lines have it: shown while they are what the panel shows.
    m_sounding = new QCheckBox(this);
    m_sounding->setObjectName(QStringLiteral("Cap_SoundingLyrics"));
    m_sounding->hide();
    column->addWidget(m_sounding);
    m_change = new QPushButton(this);
    m_change->setObjectName(QStringLiteral("Change"));
    column->addWidget(m_change);
    m_link = new QPushButton(this);
    m_link->setObjectName(QStringLiteral("openLink"));
    m_link->hide();
    column->addWidget(m_link);
    column->addStretch(1);

    connect(m_change, &QPushButton::clicked, this, &PropertyPanelWidget::changeRequested);
    connect(m_link, &QPushButton::clicked, this, &PropertyPanelWidget::openLinkRequested);
    connect(m_swatch, &QToolButton::clicked, this, &PropertyPanelWidget::colourRequested);
    // When the choice moves, both buttons report toggled, one turning off and one turning on. Only
    // the one turned on emits, and not while m_filling is set.
    connect(m_word, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            Q_EMIT modeChosen(TextMode::Word);
    });
    connect(m_note, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            Q_EMIT modeChosen(TextMode::Note);
    });
    connect(m_font, &QComboBox::activated, this, [this](int i) { Q_EMIT fontChosen(m_font->itemText(i)); });
    connect(m_size, &QComboBox::activated, this, [this](int i) {
        bool ok = false;
        // Sizes are read as decimals; anything that does not read, or is not positive, is dropped
        // without a signal.
        const double v = m_size->itemText(i).toDouble(&ok);
        if (ok && v > 0)
            Q_EMIT fontSizeChosen(v);
    });
    // A size typed into the box is taken from its current text when Return is pressed.
    connect(m_size->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const double v = m_size->currentText().toDouble(&ok);
        if (ok && v > 0)
            Q_EMIT fontSizeChosen(v);
    });
    connect(m_bold, &QToolButton::clicked, this, [this](bool on) { Q_EMIT boldChosen(on); });
    connect(m_italic, &QToolButton::clicked, this, [this](bool on) { Q_EMIT italicChosen(on); });
    // textEdited comes only from typing, so the text keepProportions writes into the other box
    // does not start it again.
    connect(m_w, &QLineEdit::textEdited, this, [this] { keepProportions(true); });
    connect(m_h, &QLineEdit::textEdited, this, [this] { keepProportions(false); });
    for (QLineEdit* e : { m_x, m_y, m_w, m_h, m_angle })
        connect(e, &QLineEdit::returnPressed, this, &PropertyPanelWidget::changeRequested);
    retranslate();
}

void PropertyPanelWidget::setTranslate(Translate tr)
{
    m_tr = std::move(tr);
    retranslate();
}

void PropertyPanelWidget::retranslate()
{
    m_labelX->setText(QStringLiteral("X"));
    m_labelY->setText(QStringLiteral("Y"));
    m_labelW->setText(QStringLiteral("W"));
    m_labelH->setText(QStringLiteral("H"));
    m_labelAngle->setText(m_tr(QStringLiteral("Cap_Angle")));
    m_labelSize->setText(m_tr(QStringLiteral("FontSize")));
    m_labelColour->setText(m_tr(QStringLiteral("Cap_Colour")));
    m_lock->setText(m_tr(QStringLiteral("LockW-H-R")));
    m_word->setText(m_tr(QStringLiteral("Word")).trimmed());
    m_note->setText(m_tr(QStringLiteral("Note")).trimmed());
    m_bold->setToolTip(m_tr(QStringLiteral("Bold")));
    m_italic->setToolTip(m_tr(QStringLiteral("Italic")));
    m_align->setText(m_tr(QStringLiteral("AlignWithNote")));
    // The third option's caption key changes with the shown item, so retranslate uses the stored
    // key rather than a fixed one.
    m_barEqu->setText(m_tr(m_thirdCaption));
    m_barCount->setText(m_tr(QStringLiteral("AllowBarCount")));
    m_sounding->setText(m_tr(QStringLiteral("Cap_SoundingLyrics")));
    m_change->setText(m_tr(QStringLiteral("Change")));
    m_link->setText(m_tr(QStringLiteral("Cap_OpenLink")));
}

void PropertyPanelWidget::showPanel(const PropertyPanel& p)
{
    // The lock box is not touched here, so its state carries over from one item to the next.
    m_filling = true;
    m_x->setText(p.x);
    m_y->setText(p.y);
    m_w->setText(p.w);
    m_h->setText(p.h);
    m_angle->setText(p.angle);
    m_align->setEnabled(p.alignWithNoteEnabled);
    m_align->setChecked(p.alignWithNote);
    // An empty caption key falls back to "Cap_BarEquSpilt".
    m_thirdCaption = p.thirdCaption.isEmpty() ? QStringLiteral("Cap_BarEquSpilt") : p.thirdCaption;
    m_barEqu->setText(m_tr(m_thirdCaption));
    m_barEqu->setEnabled(p.barEquSplitEnabled);
    m_barEqu->setChecked(p.barEquSplit);
    m_barCount->setEnabled(p.allowBarCountEnabled);
    m_barCount->setChecked(p.allowBarCount);
    // The sounding-lyrics box is shown and enabled only for items that have it, and hidden
    // otherwise.
    m_sounding->setVisible(p.soundingLyricsEnabled);
    m_sounding->setEnabled(p.soundingLyricsEnabled);
    m_sounding->setChecked(p.soundingLyrics);
    // showFont and setColour run inside the m_filling span, and the font box's signals are also
    // held back.
    showFont(p.fontName, p.fontSize, p.bold, p.italic);
    setColour(p.color);
    m_filling = false;
}

void PropertyPanelWidget::readPanel(PropertyPanel& p) const
{
    p.x = m_x->text();
    p.y = m_y->text();
    p.w = m_w->text();
    p.h = m_h->text();
    p.angle = m_angle->text();
    // Only the boxes and options are read back, together with their enabled flags; font, size,
    // styles and colour reach the window through their signals.
    p.lockWHR = m_lock->isChecked();
    p.alignWithNoteEnabled = m_align->isEnabled();
    p.alignWithNote = m_align->isChecked();
    p.barEquSplitEnabled = m_barEqu->isEnabled();
    p.barEquSplit = m_barEqu->isChecked();
    p.allowBarCountEnabled = m_barCount->isEnabled();
    p.allowBarCount = m_barCount->isChecked();
    p.soundingLyricsEnabled = m_sounding->isEnabled();
    p.soundingLyrics = m_sounding->isChecked();
}

void PropertyPanelWidget::clearBoxes()
{
    // The boxes are emptied by showing a default-constructed panel. The font, size, colour and
    // styles now shown are copied into it first, so they stay. The invalid QUrl hides the link
    // button.
    PropertyPanel empty;
    empty.fontName = fontShown();
    empty.fontSize = m_size->currentText().toDouble();
    empty.color = m_colour;
    empty.bold = m_bold->isChecked();
    empty.italic = m_italic->isChecked();
    showPanel(empty);
    setLink(QUrl());
}

void PropertyPanelWidget::setMode(TextMode mode)
{
    // Checking one button toggles both, and m_filling keeps that from emitting modeChosen.
    m_filling = true;
    (mode == TextMode::Note ? m_note : m_word)->setChecked(true);
    m_filling = false;
}

TextMode PropertyPanelWidget::mode() const { return m_note->isChecked() ? TextMode::Note : TextMode::Word; }

void PropertyPanelWidget::setFontEntries(const QStringList& entries, const QString& shown)
{
    // The font box's signals are held back while its entries are replaced. The current size and
    // styles are passed on, so only the family selection is redone.
    const QSignalBlocker block(m_font);
    m_font->clear();
    m_font->addItems(entries);
    showFont(shown, m_size->currentText().toDouble(), m_bold->isChecked(), m_italic->isChecked());
}

void PropertyPanelWidget::showFont(const QString& family, double size, bool bold, bool italic)
{
    const QSignalBlocker block(m_font);
    // An empty family leaves the selection as it is; a family not in the list is appended and
    // chosen, so the given family always ends up shown. A size of 0 or less leaves the size box;
    // 10.5 shows as "10.5" and 12 as "12".
    if (!family.isEmpty()) {
        int i = m_font->findText(family);
        if (i < 0) {
            m_font->addItem(family);
            i = m_font->count() - 1;
        }
        m_font->setCurrentIndex(i);
    }
    if (size > 0)
        m_size->setCurrentText(QString::number(size));
    m_bold->setChecked(bold);
    m_italic->setChecked(italic);
}

QString PropertyPanelWidget::fontShown() const { return m_font->currentText(); }

void PropertyPanelWidget::setColour(int32_t bgr)
{
    m_colour = bgr;
    // m_colour keeps the value so clearBoxes can carry it over.
    m_swatch->setIcon(swatchIcon(bgr));
}

void PropertyPanelWidget::setProportions(double width, double height)
{
    m_propW = width;
    m_propH = height;
}

void PropertyPanelWidget::setLink(const QUrl& url)
{
    m_linkUrl = url;
    // The link button is visible only for a valid URL, which a default QUrl never is.
    m_link->setVisible(url.isValid());
    m_link->setToolTip(url.toDisplayString());
}

void PropertyPanelWidget::keepProportions(bool fromWidth)
{
    // Nothing is recomputed without the lock or without positive proportions, which also keeps the
    // division from using zero. With proportions 200 by 100 and a typed width of 300, the height
    // becomes nearbyint(300 * 100 / 200) = 150.
    if (!m_lock->isChecked() || m_propW <= 0 || m_propH <= 0)
        return;
    bool ok = false;
    if (fromWidth) {
        const double w = m_w->text().toDouble(&ok);
        // An unreadable value, such as an empty box, leaves the other box unchanged.
        if (ok)
            m_h->setText(QString::number(qint64(std::nearbyint(w * m_propH / m_propW))));
    } else {
        const double h = m_h->text().toDouble(&ok);
        if (ok)
            m_w->setText(QString::number(qint64(std::nearbyint(h * m_propW / m_propH))));
    }
}

} // namespace tunola
