/*
 * Edits the document's properties in a modal window that mirrors a PropertiesForm: readProperties
 * fills the boxes through fill, form() reads them back over the copy kept in m_form, and accept
 * hands that form to applyProperties, closing only when it reports success. Choosing a paper or an
 * orientation passes the current form through the store's choosePaper and setOrientation and shows
 * the sizes they leave. The brace settings bypass the form and write straight into the document's
 * settings as they change.
 */
#include "shell/gui/FrmProperties.h"

#include "shell/core/Language.h"
#include "shell/gui/FrmShowMsg.h"
#include "store/Document.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tunola {

FrmProperties::FrmProperties(Document& doc, const Language& lang, const TitleFonts& fonts,
    std::function<void()> undoSnapshot, QWidget* parent)
    : QDialog(parent)
    , m_doc(doc)
    , m_lang(lang)
    , m_fonts(fonts)
    , m_undoSnapshot(std::move(undoSnapshot))
    , m_title(new QLineEdit(this))
    , m_subtitle(new QLineEdit(this))
    , m_style(new QLineEdit(this))
    , m_numerator(new QComboBox(this))
    , m_denominator(new QComboBox(this))
    , m_key(new QComboBox(this))
    , m_speedGlyph(new QComboBox(this))
    , m_speed(new QLineEdit(this))
    , m_speedWords(new QLineEdit(this))
    , m_author(new QPlainTextEdit(this))
    , m_paper(new QComboBox(this))
    , m_verDir(new QRadioButton(this))
    , m_horDir(new QRadioButton(this))
    , m_width(new QLineEdit(this))
    , m_height(new QLineEdit(this))
    , m_autoBraces(new QCheckBox(this))
    , m_braceSpacing(new QLineEdit(this))
    , m_apply2Title(new QCheckBox(this))
{
    setObjectName(QStringLiteral("frmProperties"));
    setModal(true);
    setWindowTitle(m_lang.GetLangText("Properties"));

    // The lists are filled before fill() runs, because the form holds positions in them, not
    // values: numerator index 3 selects "4", denominator index 1 selects "4".
    for (int n = 1; n <= 12; ++n)
        m_numerator->addItem(QString::number(n));
    for (int d : { 2, 4, 8, 16 })
        m_denominator->addItem(QString::number(d));
    m_key->addItems(keyNames());
    // The speed glyphs are symbols of the notation symbol font; the list shows them in it.
    m_speedGlyph->addItems(speedGlyphs());
    m_speedGlyph->setFont(QFont(QStringLiteral("LFSS2"), 12));
    // Tab moves to the next box instead of entering a tab into the author lines.
    m_author->setTabChangesFocus(true);
    m_author->setFixedHeight(60);
    m_verDir->setText(m_lang.GetLangText("VerDir"));
    m_horDir->setText(m_lang.GetLangText("HorDir"));
    m_autoBraces->setText(m_lang.GetLangText("AutoBraces"));
    m_apply2Title->setText(m_lang.GetLangText("Apply2Title"));

    auto* time = new QHBoxLayout;
    time->addWidget(m_numerator);
    time->addWidget(m_denominator);
    auto* speed = new QHBoxLayout;
    speed->addWidget(m_speedGlyph);
    speed->addWidget(m_speed, 1);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(m_verDir);
    orientation->addWidget(m_horDir);
    auto* size = new QHBoxLayout;
    size->addWidget(m_width);
    size->addWidget(m_height);

    // The brace spacing box is kept hidden, as it always was; its buttons still step it.
    auto* braces = new QHBoxLayout;
    auto* minus = new QPushButton(QStringLiteral("\u2212"), this);
    auto* plus = new QPushButton(QStringLiteral("+"), this);
    braces->addWidget(m_autoBraces, 1);
    braces->addWidget(minus);
    braces->addWidget(m_braceSpacing);
    braces->addWidget(plus);
    for (QWidget* w :
        { static_cast<QWidget*>(minus), static_cast<QWidget*>(plus), static_cast<QWidget*>(m_braceSpacing) })
        w->setVisible(false);

    auto* form = new QFormLayout;
    // Each label comes from the language file when it has the key, else from the English text
    // beside it (see text()).
    form->addRow(text("PropTitle", "Title"), m_title);
    form->addRow(text("PropSubTitle", "Subtitle"), m_subtitle);
    form->addRow(text("PropStyle", "Style"), m_style);
    form->addRow(text("PropTimeSign", "Time signature"), time);
    form->addRow(text("PropKey", "Key"), m_key);
    form->addRow(text("PropSpeed", "Speed"), speed);
    form->addRow(text("PropSpeedWords", "Speed words"), m_speedWords);
    form->addRow(text("PropAuthor", "Author lines"), m_author);
    form->addRow(text("PropPaper", "Paper"), m_paper);
    form->addRow(QString(), orientation);
    form->addRow(text("PropPaperSize", "Width, height (mm)"), size);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_lang.GetLangText("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(m_lang.GetLangText("Cancel"), QDialogButtonBox::RejectRole);
    // OK goes to this class's accept, which may refuse and keep the window open; Cancel closes
    // without applying the form.
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(braces);
    layout->addWidget(m_apply2Title);
    layout->addWidget(buttons);

    // Filling happens before any signal is connected, so setting the boxes here neither writes to
    // the document settings nor runs the paper and orientation handlers.
    fill(readProperties(m_doc, [this](const QString& key) { return m_lang.GetLangText(key); }));
    m_autoBraces->setChecked(m_doc.settings().autoBraces);
    m_braceSpacing->setText(QString::number(m_doc.settings().braceSpacing));

    // activated fires only on a choice by the user, not on setCurrentIndex, so fill can set the
    // paper without resetting the sizes.
    connect(m_paper, &QComboBox::activated, this, &FrmProperties::choosePaper);
    connect(m_verDir, &QRadioButton::clicked, this, [this] { setVertical(true); });
    connect(m_horDir, &QRadioButton::clicked, this, [this] { setVertical(false); });
    // The auto braces flag and the spacing change the document settings at once, whether or not OK
    // follows, and not through applyProperties.
    connect(m_autoBraces, &QCheckBox::toggled, this, [this](bool on) { m_doc.settings().autoBraces = on; });
    connect(minus, &QPushButton::clicked, this, [this] { stepBraces(-1); });
    connect(plus, &QPushButton::clicked, this, [this] { stepBraces(1); });
    connect(m_braceSpacing, &QLineEdit::editingFinished, this, &FrmProperties::braceTextEdited);
}

// Keeps the text before the first ':' without surrounding spaces: "210:" and " 210 : x" both give
// "210"; a box with no ':' is shown whole, trimmed.
QString FrmProperties::millimetresShown(const QString& box)
{
    // A size box holds the millimetres and, after a ':', what the paper list adds; only the number
    // is shown ("210", not "210:").
    return box.section(u':', 0, 0).trimmed();
}

QString FrmProperties::text(const char* key, const char* fallback) const
{
    // Labels of this window that older language files do not name yet fall back to English.
    const QString k = QString::fromLatin1(key);
    return m_lang.hasKey(k) ? m_lang.GetLangText(k) : QString::fromLatin1(fallback);
}

void FrmProperties::fill(const PropertiesForm& f)
{
    // form() starts from this copy, so what the window does not display survives the round trip to
    // applyProperties.
    m_form = f;
    m_title->setText(f.title);
    m_subtitle->setText(f.subtitle);
    m_style->setText(f.style);
    m_numerator->setCurrentIndex(f.numerator);
    m_denominator->setCurrentIndex(f.denominator);
    m_key->setCurrentIndex(f.key);
    m_speedGlyph->setCurrentIndex(f.speedGlyph);
    m_speed->setText(f.speed);
    m_speedWords->setText(f.speedWords);
    // The plain text box works with LF line ends; form() turns them back into CR LF.
    m_author->setPlainText(QString(f.author).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_paper->clear();
    // Entries read as people name paper, "A4 (210 × 297 mm)", not as the list stores them.
    for (const QString& entry : f.papers) {
        // An entry of at least three ':'-separated fields with a non-empty second one, such as
        // "A4:210:297", shows as "A4 (210 × 297 mm)"; any other entry is listed as it stands.
        const QStringList fields = entry.split(u':');
        if (fields.size() >= 3 && !fields[1].trimmed().isEmpty())
            m_paper->addItem(QStringLiteral("%1 (%2 \u00d7 %3 mm)")
                                 .arg(fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed()));
        else
            m_paper->addItem(entry);
    }
    m_paper->setCurrentIndex(f.paper);
    m_verDir->setChecked(f.vertical);
    m_horDir->setChecked(!f.vertical);
    m_width->setText(millimetresShown(f.widthBox));
    m_height->setText(millimetresShown(f.heightBox));
    m_apply2Title->setChecked(f.apply2Title);
}

PropertiesForm FrmProperties::form() const
{
    PropertiesForm f = m_form;
    f.title = m_title->text();
    f.subtitle = m_subtitle->text();
    f.style = m_style->text();
    f.numerator = m_numerator->currentIndex();
    f.denominator = m_denominator->currentIndex();
    f.key = m_key->currentIndex();
    f.speedGlyph = m_speedGlyph->currentIndex();
    f.speed = m_speed->text();
    f.speedWords = m_speedWords->text();
    // Stored lines are separated by CR LF.
    f.author = m_author->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    f.paper = m_paper->currentIndex();
    f.vertical = m_verDir->isChecked();
    // widthBox and heightBox come back as the plain numbers shown, without what followed ':' in
    // the boxes fill received.
    f.widthBox = m_width->text();
    f.heightBox = m_height->text();
    f.apply2Title = m_apply2Title->isChecked();
    return f;
}

void FrmProperties::choosePaper(int index)
{
    // The current boxes, not the form as filled, go to the store's choosePaper, so edits made
    // before the choice are part of it; the call is qualified because an unqualified choosePaper
    // inside this member would find the member itself.
    PropertiesForm f = form();
    tunola::choosePaper(f, index);
    m_width->setText(millimetresShown(f.widthBox));
    m_height->setText(millimetresShown(f.heightBox));
}

void FrmProperties::setVertical(bool vertical)
{
    // form() already reads the clicked button as checked, so f is set back to the orientation
    // before the click: setOrientation gets the old state in f and the new one as its argument.
    PropertiesForm f = form();
    f.vertical = !vertical; // the buttons already show the new state
    setOrientation(f, vertical);
    m_width->setText(millimetresShown(f.widthBox));
    m_height->setText(millimetresShown(f.heightBox));
}

void FrmProperties::stepBraces(int delta)
{
    // Text that braceSpacingFromText cannot read counts as 0 before the step; the stepped value
    // goes to both the box and the document settings.
    const int v = stepBraceSpacing(braceSpacingFromText(m_braceSpacing->text()).value_or(0), delta);
    m_braceSpacing->setText(QString::number(v));
    m_doc.settings().braceSpacing = v;
}

void FrmProperties::braceTextEdited()
{
    const auto v = braceSpacingFromText(m_braceSpacing->text());
    // Unreadable text brings a tips message, resets the box to "0" and stores 0 in the settings;
    // readable text is stored as read.
    if (!v) {
        showMsgKeys(this, m_lang, QStringLiteral("Msg_Tips"), QStringLiteral("Err_InputInvalid"));
        m_braceSpacing->setText(QStringLiteral("0"));
    }
    m_doc.settings().braceSpacing = v.value_or(0);
}

void FrmProperties::accept()
{
    const PropertiesForm f = form();
    // On refusal r.messageKey names the message and the window stays open for another try.
    const PropertiesResult r = applyProperties(m_doc, f, m_fonts, m_undoSnapshot, 15, &m_form);
    if (!r.ok) {
        showMsgKeys(this, m_lang, QStringLiteral("Msg_Tips"), r.messageKey);
        return;
    }
    // The title is recorded only here, so acceptedTitle stays empty unless an OK succeeds.
    m_acceptedTitle = f.title;
    QDialog::accept();
}

} // namespace tunola
