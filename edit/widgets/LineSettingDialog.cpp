/*
 * Edits a LineSettingsModel held by value: the tree lists one row per voice, and the controls
 * below show the first chosen row. Choosing rows runs showRow, which loads the controls with
 * m_filling set, so that their change signals write nothing back. When m_filling is off, a control
 * change writes its value through the model into every chosen row, and refreshRows then rewrites
 * those rows' cells. The copy changes as the user goes, whether the dialog ends with OK or with
 * Cancel, and model() returns it.
 */
#include "edit/widgets/LineSettingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tunola {

namespace {
    // Each entry is both the item data of the display combo and its translation key; showRow and
    // the display handler compare displayKind() and "WuXianPu" against these raw keys.
    const char* const kDisplays[] = { "JianPu", "WuXianPu", "ShuJianPu" };
    // The clefs of a staff voice: the caption key and the stored name (empty: chosen by its notes).
    const char* const kClefs[][2] = { { "Clef_Auto", "" }, { "Clef_Treble", "treble" },
        { "Clef_Treble8", "treble8" }, { "Clef_Bass", "bass" }, { "Clef_Alto", "alto" },
        { "Clef_Tenor", "tenor" } };
}

LineSettingDialog::LineSettingDialog(
    LineSettingsModel model, const QString& interfaceFont, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_model(std::move(model))
    , m_interfaceFont(interfaceFont)
    , m_tr(std::move(tr))
{
    m_filling = true;
    setObjectName(QStringLiteral("LineSetting"));
    setWindowTitle(m_tr(QStringLiteral("LineSetting")));
    auto* column = new QVBoxLayout(this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("voices"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Padding with pipes keeps five labels even when the translation has fewer parts: "A|B"
    // becomes "A|B||||||||" and yields A, B and three empty labels.
    QStringList headers
        = (m_tr(QStringLiteral("Cap_RowMsg")) + QStringLiteral("||||||||")).split(u'|').mid(0, 5);
    m_list->setHeaderLabels(headers);
    // One width per column: number, font size, title summary, bar lines apart and display, the
    // columns refreshRows fills.
    const int widths[] = { 50, 70, 230, 100, 90 };
    for (int i = 0; i < 5; ++i)
        m_list->setColumnWidth(i, widths[i]);
    m_list->setMinimumSize(560, 140);
    // A row's index is the voice's index in m_model.voices, which chosenRows, refreshRows and
    // showRow rely on; the caption counts from 1.
    for (size_t v = 0; v < m_model.voices.size(); ++v)
        new QTreeWidgetItem(m_list, QStringList { QString::number(v + 1) });
    column->addWidget(m_list, 1);

    auto* controls = new QHBoxLayout;
    auto* sizeBox = new QGroupBox(m_tr(QStringLiteral("lineFontSize")), this);
    auto* sizeForm = new QFormLayout(sizeBox);
    m_fontSize = new QComboBox(sizeBox);
    m_fontSize->addItem(m_tr(QStringLiteral("Msg_Default")));
    // Index 0 is the default (an empty size), and sizes 9 to 30 sit at index size - 8, the mapping
    // showRow reverses.
    for (int s = 9; s <= 30; ++s)
        m_fontSize->addItem(QString::number(s));
    sizeForm->addRow(m_tr(QStringLiteral("FontSize")), m_fontSize);
    controls->addWidget(sizeBox);

    auto* titleBox = new QGroupBox(m_tr(QStringLiteral("LineTitle")), this);
    auto* titleForm = new QVBoxLayout(titleBox);
    m_showTitle = new QCheckBox(m_tr(QStringLiteral("isShowLineTxt")), titleBox);
    titleForm->addWidget(m_showTitle);
    auto* fontRow = new QHBoxLayout;
    m_titleFont = new QFontComboBox(titleBox);
    m_titleFont->setCurrentFont(QFont(m_interfaceFont));
    m_titleSize = new QComboBox(titleBox);
    for (int s = 6; s <= 60; ++s)
        m_titleSize->addItem(QString::number(s));
    m_titleSize->setCurrentText(QStringLiteral("10"));
    fontRow->addWidget(m_titleFont, 1);
    fontRow->addWidget(m_titleSize);
    titleForm->addLayout(fontRow);
    m_titleText = new QPlainTextEdit(titleBox);
    m_titleText->setToolTip(m_tr(QStringLiteral("Tip_RowTitle")));
    m_titleText->setFixedHeight(52);
    titleForm->addWidget(m_titleText);
    auto* styleRow = new QHBoxLayout;
    m_bold = new QCheckBox(m_tr(QStringLiteral("Bold")), titleBox);
    m_italic = new QCheckBox(m_tr(QStringLiteral("Italic")), titleBox);
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addStretch(1);
    titleForm->addLayout(styleRow);
    controls->addWidget(titleBox, 1);

    auto* otherBox = new QGroupBox(m_tr(QStringLiteral("other")), this);
    auto* otherForm = new QFormLayout(otherBox);
    m_break = new QCheckBox(m_tr(QStringLiteral("BreakBarLine")), otherBox);
    otherForm->addRow(m_break);
    m_display = new QComboBox(otherBox);
    // The text shown is translated, while the item data keeps the raw key that the model stores.
    for (const char* k : kDisplays)
        m_display->addItem(m_tr(QString::fromLatin1(k)), QString::fromLatin1(k));
    otherForm->addRow(m_tr(QStringLiteral("ShowAs")), m_display);
    m_clef = new QComboBox(otherBox);
    for (const auto& c : kClefs)
        m_clef->addItem(m_tr(QString::fromLatin1(c[0])), QString::fromLatin1(c[1]));
    otherForm->addRow(m_tr(QStringLiteral("Clef")), m_clef);
    controls->addWidget(otherBox);
    column->addLayout(controls);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_tr(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(m_tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &LineSettingDialog::showRow);
    // Index 0 (default) or -1 (no item) stores an empty size, and any other index stores the item
    // text; index 4 stores "12".
    connect(m_fontSize, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling)
            return;
        m_model.setFontSize(chosenRows(), i <= 0 ? QString() : m_fontSize->itemText(i));
        refreshRows();
    });
    connect(m_showTitle, &QCheckBox::toggled, this,
        [this](bool on) { titleChanged([on](LineTitle& t) { t.shown = on; }); });
    connect(m_bold, &QCheckBox::toggled, this,
        [this](bool on) { titleChanged([on](LineTitle& t) { t.bold = on; }); });
    connect(m_italic, &QCheckBox::toggled, this,
        [this](bool on) { titleChanged([on](LineTitle& t) { t.italic = on; }); });
    connect(m_titleFont, &QFontComboBox::currentFontChanged, this,
        [this](const QFont& f) { titleChanged([family = f.family()](LineTitle& t) { t.font = family; }); });
    connect(m_titleSize, &QComboBox::currentTextChanged, this,
        [this](const QString& s) { titleChanged([s](LineTitle& t) { t.size = s; }); });
    // QPlainTextEdit separates lines with LF, but the stored title uses CR LF; showRow converts
    // back before it shows the text.
    connect(m_titleText, &QPlainTextEdit::textChanged, this, [this] {
        QString text = m_titleText->toPlainText();
        text.replace(u'\n', QStringLiteral("\r\n"));
        titleChanged([text](LineTitle& t) { t.text = text; });
    });
    connect(m_break, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_model.setBarApart(chosenRows(), on);
        refreshRows();
    });
    connect(m_display, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling || i < 0)
            return;
        m_model.setDisplay(chosenRows(), m_display->itemData(i).toString());
        refreshRows();
        // The clef combo is enabled only for staff display, the same rule showRow applies when it
        // loads a row.
        m_clef->setEnabled(m_display->itemData(i).toString() == QLatin1String("WuXianPu"));
    });
    connect(m_clef, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (m_filling || i < 0)
            return;
        // There is no refreshRows here, because no list column shows the clef.
        m_model.setClef(chosenRows(), m_clef->itemData(i).toString());
    });

    // Every row shows its values; the first is chosen.
    QList<int> all;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        all << i;
    // Making each row current selects it alone, so refreshRows, which writes only chosen rows,
    // fills the cells of every row in turn; each of these selection changes also runs showRow.
    m_filling = false;
    for (int row : all) {
        m_list->setCurrentItem(m_list->topLevelItem(row));
        refreshRows();
    }
    // The controls open on the first voice.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // When the first row was already the only chosen one, no selection signal fires, so the
    // controls are loaded here directly; with no voices, showRow returns at once.
    showRow();
}

QList<int> LineSettingDialog::chosenRows() const
{
    QList<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows << m_list->indexOfTopLevelItem(item);
    // selectedItems follows no row order, and sorting gives ascending voice indices: rows picked
    // as 3 and then 1 yield {1, 3}.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LineSettingDialog::titleChanged(const std::function<void(LineTitle&)>& change)
{
    if (m_filling)
        return;
    // change edits one field of a parsed LineTitle, and the model applies it to each chosen row,
    // given the same interface font that showRow passes to LineTitle::read.
    m_model.setTitleField(chosenRows(), m_interfaceFont, change);
    refreshRows();
}

void LineSettingDialog::refreshRows()
{
    // Only the chosen rows are rewritten, since a control change touches only those.
    for (int row : chosenRows()) {
        const VoiceSettings& v = m_model.voices[size_t(row)];
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        item->setText(1, v.fontSize.isEmpty() ? m_tr(QStringLiteral("Msg_Default")) : v.fontSize);
        item->setText(2, titleSummary(v.title, m_interfaceFont, m_tr));
        // barApart is stored as "1" for yes, and any other value shows as No.
        item->setText(
            3, m_tr(v.barApart == QLatin1String("1") ? QStringLiteral("Yes") : QStringLiteral("No")));
        item->setText(4, m_tr(v.displayKind()));
    }
}

void LineSettingDialog::showRow()
{
    const QList<int> rows = chosenRows();
    // With nothing chosen, the controls show row 0; with no voices at all, the function returns
    // before it touches them.
    const int row = rows.isEmpty() ? 0 : rows.front();
    if (row >= int(m_model.voices.size()))
        return;
    // Setting the controls fires their change signals, and m_filling makes those handlers return,
    // so loading a row never writes into the model.
    m_filling = true;
    const VoiceSettings& v = m_model.voices[size_t(row)];
    const int size = v.fontSize.toInt();
    // toInt gives 0 for an empty or non-numeric size, and sizes outside 9 to 30 also fall back to
    // the default item; "12" selects index 4.
    m_fontSize->setCurrentIndex(size >= 9 && size <= 30 ? size - 8 : 0);
    const LineTitle t = LineTitle::read(v.title, m_interfaceFont);
    QString text = t.text;
    m_titleText->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_titleFont->setCurrentFont(QFont(t.font));
    const int sizeIndex = m_titleSize->findText(t.size);
    // A size missing from the list of 6 to 60 selects index 0, which is "6".
    m_titleSize->setCurrentIndex(sizeIndex < 0 ? 0 : sizeIndex);
    m_showTitle->setChecked(t.shown);
    m_bold->setChecked(t.bold);
    m_italic->setChecked(t.italic);
    m_break->setChecked(v.barApart == QLatin1String("1"));
    const int d = m_display->findData(v.displayKind());
    // An unknown display falls back to the first entry, and an unknown clef name falls back to the
    // automatic entry with the empty name.
    m_display->setCurrentIndex(d < 0 ? 0 : d);
    const int c = m_clef->findData(v.clef);
    m_clef->setCurrentIndex(c < 0 ? 0 : c);
    m_clef->setEnabled(v.displayKind() == QLatin1String("WuXianPu"));
    m_filling = false;
}

} // namespace tunola
