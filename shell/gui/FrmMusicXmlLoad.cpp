/*
 * Builds the MusicXML import dialog. openFile parses the file into m_score and lists one checkable
 * row per voice, and apply copies the ticks onto that stored score, builds the layout and passes
 * both to the Load callback. Unlike the MIDI dialog, the file is read only once, and the parsed
 * score is kept from openFile until apply. Messages go out through the Tell callback, including a
 * list of what the import could not carry over, which is shown after loading.
 */
#include "shell/gui/FrmMusicXmlLoad.h"

#include "shell/core/Language.h"
#include "store/DocumentUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunola {

FrmMusicXmlLoad::FrmMusicXmlLoad(const Language& lang, DocumentUi& ui, Load load, Tell tell, QWidget* parent)
    : QDialog(parent)
    , m_lang(lang)
    , m_ui(ui)
    , m_load(std::move(load))
    , m_tell(std::move(tell))
{
    setObjectName(QStringLiteral("frmMxlLoad"));
    setWindowTitle(lang.GetLangText("MxlLoad"));
    m_fileLabel = new QLabel;
    m_fileLabel->setObjectName(QStringLiteral("txtfn"));
    m_fileLabel->setMinimumWidth(300);
    m_fileLabel->setFrameShape(QFrame::StyledPanel);
    auto* open = new QPushButton(lang.GetLangText("OpenMxlFile"));
    open->setObjectName(QStringLiteral("cmdopen"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstvoices"));
    m_list->setMinimumSize(420, 200);
    m_fixBars = new QCheckBox(lang.GetLangText("FixBars"));
    m_fixBars->setObjectName(QStringLiteral("cckxj"));
    m_bars = new QComboBox;
    m_bars->setObjectName(QStringLiteral("cboxiaojie"));
    // Bars per line range from 2 to 8, starting at 4.
    for (int i = 2; i <= 8; ++i)
        m_bars->addItem(QString::number(i), i);
    m_bars->setCurrentIndex(m_bars->findData(4));

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(lang.GetLangText("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(lang.GetLangText("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("cmdok"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileLabel, 1);
    fileRow->addWidget(open);
    auto* bars = new QHBoxLayout;
    bars->addWidget(m_fixBars);
    bars->addWidget(m_bars);
    bars->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(fileRow);
    column->addWidget(m_list, 1);
    column->addLayout(bars);
    column->addWidget(buttons);

    connect(open, &QPushButton::clicked, this, &FrmMusicXmlLoad::chooseFile);
    // OK closes the dialog only when apply imported something; otherwise the dialog stays open for
    // another file or another choice.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmMusicXmlLoad::chooseFile()
{
    const std::optional<QString> path = m_ui.chooseOpenFile(m_lang.GetLangText("OpenMxlFile"),
        QStringLiteral("MusicXML (*.musicxml *.mxl *.xml)|*.musicxml;*.mxl;*.xml"));
    if (path)
        openFile(*path);
}

bool FrmMusicXmlLoad::openFile(const QString& path)
{
    // Kept for the fallback title in apply, and set even when reading fails.
    m_path = path;
    m_fileLabel->setText(QFileInfo(path).fileName());
    m_fileLabel->setToolTip(path);
    m_list->clear();
    QString error;
    m_score = readMusicXmlFile(path, m_moduleFolder, error);
    // A file that parses but has no voices also counts as a failure, and the score is dropped so
    // that apply refuses. The message joins the failure text to the reader's error, or to the
    // no-notes text when the reader gave none, with an HTML line break between them.
    if (!m_score || m_score->voices.empty()) {
        m_score.reset();
        if (m_tell)
            m_tell(m_lang.GetLangText("Msg_Tips"),
                m_lang.GetLangText("Err_MxlLoad") + QStringLiteral("<br>")
                    + (error.isEmpty() ? m_lang.GetLangText("Msg_MxlNoNotes") : error));
        return false;
    }
    for (size_t i = 0; i < m_score->voices.size(); ++i) {
        const MusicXmlVoice& v = m_score->voices[i];
        // Template slots: [V1] is the 1-based voice number, [V2] the name cut to 30 characters,
        // [V3] the note count and [V4] the verse count.
        const QString caption = m_lang.GetLangText("Msg_MxlVoiceTxt")
                                    .replace(QStringLiteral("[V1]"), QString::number(i + 1))
                                    .replace(QStringLiteral("[V2]"), v.name.left(30))
                                    .replace(QStringLiteral("[V3]"), QString::number(v.notes))
                                    .replace(QStringLiteral("[V4]"), QString::number(v.verses));
        auto* item = new QListWidgetItem(caption, m_list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Every voice with notes is taken unless the user says otherwise.
        item->setCheckState(v.notes > 0 ? Qt::Checked : Qt::Unchecked);
    }
    // Row 0 is made current so that apply has a fallback voice when the user ticks nothing.
    m_list->setCurrentRow(0);
    return true;
}

QString FrmMusicXmlLoad::droppedSummary() const
{
    // Empty when no score is loaded or nothing was dropped; apply uses the empty result to skip
    // the message.
    if (!m_score || m_score->dropped.empty())
        return {};
    QString body = m_lang.GetLangText("Msg_MxlDropped");
    for (const MusicXmlDropped& d : m_score->dropped) {
        // Each dropped item names a translation key. A positive firstBar adds the bar it starts
        // from, so firstBar 12 appends the from-bar text, with [V] set to 12, in parentheses.
        body += QStringLiteral("<br>- ") + m_lang.GetLangText(d.key);
        if (d.firstBar > 0)
            body += QStringLiteral(" (")
                + m_lang.GetLangText("Msg_MxlFromBar")
                      .replace(QStringLiteral("[V]"), QString::number(d.firstBar))
                + u')';
    }
    return body;
}

bool FrmMusicXmlLoad::apply()
{
    // Refuses when no score is loaded or the list no longer matches its voices, which keeps row i
    // and voice i aligned.
    if (!m_score || m_list->count() != int(m_score->voices.size()))
        return false;
    bool any = false;
    for (int i = 0; i < m_list->count(); ++i) {
        m_score->voices[size_t(i)].chosen = m_list->item(i)->checkState() == Qt::Checked;
        any = any || m_score->voices[size_t(i)].chosen;
    }
    // Nothing ticked: the voice the user stands on is the one meant.
    if (!any && m_list->currentRow() >= 0)
        m_score->voices[size_t(m_list->currentRow())].chosen = true;
    // Starts from the language's author labels, then takes the bar settings from the controls.
    MusicXmlLayout layout = musicXmlLayoutFor(m_lang);
    layout.fixedBars = m_fixBars->isChecked();
    layout.barsPerLine = m_bars->currentData().toInt();
    // completeBaseName drops only the last suffix, so "song.v2.musicxml" gives "song.v2".
    layout.fallbackTitle = QFileInfo(m_path).completeBaseName();
    if (m_load)
        m_load(*m_score, layout);
    // Built after loading and shown only when there is something to report and a Tell callback
    // exists.
    const QString summary = droppedSummary();
    if (!summary.isEmpty() && m_tell)
        m_tell(m_lang.GetLangText("Msg_Tips"), summary);
    return true;
}

MusicXmlLayout musicXmlLayoutFor(const Language& lang)
{
    // Only the three author labels are set here; every other layout field keeps its default.
    MusicXmlLayout layout;
    layout.wordsLabel = lang.GetLangText("Msg_MxlWordsLabel");
    layout.musicLabel = lang.GetLangText("Msg_MxlMusicLabel");
    layout.arrangerLabel = lang.GetLangText("Msg_MxlArrangerLabel");
    return layout;
}

} // namespace tunola
