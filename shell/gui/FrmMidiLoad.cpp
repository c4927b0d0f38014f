/*
 * Builds the MIDI import dialog and carries a chosen file through it. openFile reads the file once
 * with a provisional 4/4 only to list its tracks. apply reads it again with the settings the
 * controls show, marks the ticked tracks and hands them to the Load callback. The four check boxes
 * and the last file live in the caller's MidiLoadMemory, which remember and openFile write as the
 * user acts. A later dialog built on the same memory therefore starts from them and reopens that
 * file if it still exists, while the time signature, key and bar-count boxes start from fixed
 * defaults each time.
 */
#include "shell/gui/FrmMidiLoad.h"

#include "shell/core/Language.h"
#include "store/DocumentUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tunola {

namespace {

    // The key names and their semitones above C.
    const char* const kKeys[17]
        = { "C", "#C", "bD", "D", "#D", "bE", "E", "F", "#F", "bG", "G", "#G", "bA", "A", "#A", "bB", "B" };
    // Parallel to kKeys, index for index: picking "bE" (index 5) gives 3, so the amount box is set
    // to 3.
    constexpr int kKeyOffsets[17] = { 0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11 };

    // Makes a combo box whose items show each value and carry it as item data, so callers read the
    // choice with currentData().toInt(). `start` must be one of `values`; otherwise findData gives
    // -1 and the box starts with nothing selected.
    QComboBox* numbers(const QList<int>& values, int start)
    {
        auto* box = new QComboBox;
        for (int v : values)
            box->addItem(QString::number(v), v);
        box->setCurrentIndex(box->findData(start));
        return box;
    }

    // Inclusive at both ends: range(3, 8) gives 3, 4, 5, 6, 7, 8, and a `from` greater than `to`
    // gives an empty list.
    QList<int> range(int from, int to)
    {
        QList<int> out;
        for (int i = from; i <= to; ++i)
            out << i;
        return out;
    }

} // namespace

FrmMidiLoad::FrmMidiLoad(const Language& lang, DocumentUi& ui, MidiLoadMemory& memory,
    AccidentalPreference preference, Load load, QWidget* parent)
    : QDialog(parent)
    , m_lang(lang)
    , m_ui(ui)
    , m_memory(memory)
    , m_preference(preference)
    , m_load(std::move(load))
{
    setObjectName(QStringLiteral("frmMidiLoad"));
    setWindowTitle(lang.GetLangText("MIDILoad"));
    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    // Defaults of 4/4 time, no transposition and 4 bars per line; unlike the check boxes these
    // ignore the memory and are reset every time the dialog is built.
    m_beats = numbers(range(1, 12), 4);
    m_beatNote = numbers({ 2, 4, 8, 16 }, 4);
    m_amount = numbers(range(0, 12), 0);
    m_key = new QComboBox;
    for (const char* k : kKeys)
        m_key->addItem(QString::fromLatin1(k));
    m_up = new QRadioButton(lang.GetLangText("InsPitch"));
    m_down = new QRadioButton(lang.GetLangText("RdcPitch"));
    // Up is the initial direction, so a nonzero amount transposes upward until Down is chosen.
    m_up->setChecked(true);
    m_fixBars = new QCheckBox(lang.GetLangText("FixBars"));
    m_bars = numbers(range(3, 8), 4);
    m_ties = new QCheckBox(lang.GetLangText("UseNoteLine"));
    m_ignoreChords = new QCheckBox(lang.GetLangText("IgnoreChords"));
    m_ignoreRests = new QCheckBox(lang.GetLangText("IgnorePause"));
    m_fileLabel = new QLabel;
    m_fileLabel->setMinimumWidth(260);
    m_fileLabel->setFrameShape(QFrame::StyledPanel);
    m_list = new QListWidget;
    m_list->setMinimumSize(380, 180);
    // Fixed object names let code find each control with findChild whatever the interface
    // language.
    named(m_beats, "cbojiepai");
    named(m_beatNote, "cbojiepai2");
    named(m_amount, "cboDiao");
    named(m_key, "cbodiao2");
    named(m_up, "optsjdiao0");
    named(m_down, "optsjdiao1");
    named(m_fixBars, "cckxj");
    named(m_bars, "cboxiaojie");
    named(m_ties, "cckLianYinXian");
    named(m_ignoreChords, "chkhx");
    named(m_ignoreRests, "vkCheck3");
    named(m_fileLabel, "txtfn");
    named(m_list, "lstmidiload");

    // The check boxes are restored before remember is connected below, so setting them here writes
    // nothing back.
    m_fixBars->setChecked(memory.fixBars);
    m_ties->setChecked(memory.useTies);
    m_ignoreChords->setChecked(memory.ignoreChords);
    m_ignoreRests->setChecked(memory.ignoreRests);

    auto* open = new QPushButton(lang.GetLangText("OpenMIDIFile"));
    named(open, "cmdopen");
    auto* buttons = new QDialogButtonBox;
    QPushButton* applyButton = buttons->addButton(lang.GetLangText("Apply"), QDialogButtonBox::ApplyRole);
    QPushButton* ok = buttons->addButton(lang.GetLangText("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(lang.GetLangText("Cancel"), QDialogButtonBox::RejectRole);
    named(applyButton, "cmdApp");
    named(ok, "cckxzf");
    named(cancel, "cmdCancel");

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileLabel, 1);
    fileRow->addWidget(open);

    auto* form = new QFormLayout;
    auto* time = new QHBoxLayout;
    time->addWidget(m_beats);
    time->addWidget(new QLabel(QStringLiteral("/")));
    time->addWidget(m_beatNote);
    time->addStretch(1);
    form->addRow(lang.GetLangText("PropTimeSign"), time);
    auto* pitch = new QHBoxLayout;
    pitch->addWidget(m_key);
    pitch->addWidget(m_up);
    pitch->addWidget(m_down);
    pitch->addWidget(m_amount);
    pitch->addStretch(1);
    form->addRow(lang.GetLangText("PitchChgWin"), pitch);
    auto* bars = new QHBoxLayout;
    bars->addWidget(m_fixBars);
    bars->addWidget(m_bars);
    bars->addStretch(1);
    form->addRow(bars);
    form->addRow(m_ties);
    form->addRow(m_ignoreChords);
    form->addRow(m_ignoreRests);

    auto* column = new QVBoxLayout(this);
    column->addLayout(fileRow);
    column->addWidget(m_list, 1);
    column->addLayout(form);
    column->addWidget(buttons);

    // Choosing the key the file is written in sets the amount that brings it to "1".
    connect(m_key, &QComboBox::activated, this, [this](int i) {
        // Keeps the index inside the 17-entry offset table.
        if (i >= 0 && i < 17)
            m_amount->setCurrentIndex(m_amount->findData(kKeyOffsets[i]));
    });
    connect(open, &QPushButton::clicked, this, &FrmMidiLoad::chooseFile);
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    // OK applies and then closes even when apply imported nothing, unlike the MusicXML dialog,
    // which stays open when apply fails.
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each tick change is written to the shared memory at once, so the choice is kept even if the
    // dialog is then cancelled.
    for (QCheckBox* box : { m_fixBars, m_ties, m_ignoreChords, m_ignoreRests })
        connect(box, &QCheckBox::toggled, this, &FrmMidiLoad::remember);

    // Reopens the file from the previous use only if it still exists; an empty name is skipped
    // without asking the file system.
    if (!memory.file.isEmpty() && QFileInfo::exists(memory.file))
        openFile(memory.file);
}

void FrmMidiLoad::remember()
{
    m_memory.fixBars = m_fixBars->isChecked();
    m_memory.useTies = m_ties->isChecked();
    m_memory.ignoreChords = m_ignoreChords->isChecked();
    m_memory.ignoreRests = m_ignoreRests->isChecked();
}

MidiImportSettings FrmMidiLoad::settings() const
{
    MidiImportSettings s;
    s.beats = m_beats->currentData().toInt();
    s.beatNote = m_beatNote->currentData().toInt();
    const int amount = m_amount->currentData().toInt();
    // The amount box holds only 0 to 12, and Down flips the sign: amount 3 with Down checked gives
    // transpose -3.
    s.transpose = m_down->isChecked() ? -amount : amount;
    s.useTies = m_ties->isChecked();
    s.ignoreChords = m_ignoreChords->isChecked();
    s.ignoreRests = m_ignoreRests->isChecked();
    // The accidental preference is fixed when the dialog is built; no control in the dialog
    // changes it.
    s.preference = m_preference;
    return s;
}

MidiScoreLayout FrmMidiLoad::layout() const
{
    MidiScoreLayout l;
    l.fixedBars = m_fixBars->isChecked();
    l.barsPerLine = m_bars->currentData().toInt();
    return l;
}

QString FrmMidiLoad::trackCaption(int index, const MidiTrackText& t) const
{
    QString name = t.name;
    // Example: a track named Piano on channel index 0 becomes "Piano" followed by the channel text
    // with [V] set to 1. With no name the channel text alone is used, and with neither a name nor
    // a channel the generic track name is used.
    if (t.channel >= 0) {
        const QString channel = m_lang.GetLangText("Msg_MIDIChannel")
                                    .replace(QStringLiteral("[V]"), QString::number(t.channel + 1));
        name = name.isEmpty() ? channel : name + u' ' + channel;
    }
    if (name.isEmpty())
        name = m_lang.GetLangText("Msg_TrackName");
    // The template gets the 1-based track number, the name cut to 15 characters and the length of
    // the track's text.
    return m_lang.GetLangText("Msg_MIDIOpenTxt")
        .replace(QStringLiteral("[V1]"), QString::number(index + 1))
        .replace(QStringLiteral("[V2]"), name.left(15))
        .replace(QStringLiteral("[V3]"), QString::number(t.text.size()));
}

void FrmMidiLoad::chooseFile()
{
    const std::optional<QString> path
        = m_ui.chooseOpenFile(m_lang.GetLangText("OpenMIDIFile"), QStringLiteral(" (*.mid)|*.mid"));
    if (path)
        openFile(*path);
}

bool FrmMidiLoad::openFile(const QString& path)
{
    // The path is remembered before it is read, so a file that fails to load is still the one
    // reopened next time.
    m_memory.file = path;
    m_fileLabel->setText(QFileInfo(path).fileName());
    m_fileLabel->setToolTip(path);
    // Cleared first, so a failed read leaves an empty list and apply then refuses.
    m_list->clear();
    MidiImportSettings s = settings();
    // Listing only needs the tracks, so a fixed 4/4 is used whatever the boxes show; apply reads
    // the file again with the real settings.
    s.beats = 4;
    s.beatNote = 4;
    const auto tracks = ReadMidiFile(path, s);
    if (!tracks) {
        m_ui.showMessage(QStringLiteral("Msg_Tips"), QStringLiteral("Err_MIDILoad"));
        return false;
    }
    for (int i = 0; i < int(tracks->size()); ++i) {
        auto* item = new QListWidgetItem(trackCaption(i, (*tracks)[i]), m_list);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // Ticks and selects the track preferredMidiTrack picks. A negative result leaves every track
    // unticked and no row current, so apply returns false until the user selects one.
    const int first = preferredMidiTrack(*tracks);
    if (first >= 0) {
        m_list->item(first)->setCheckState(Qt::Checked);
        m_list->setCurrentRow(first);
    }
    return true;
}

bool FrmMidiLoad::apply()
{
    // A current row is required because it is the fallback when nothing is ticked.
    if (m_list->currentRow() < 0 || m_memory.file.isEmpty())
        return false;
    // Read again rather than reusing the listing, because beats, beat note and transposition may
    // have changed since openFile.
    auto tracks = ReadMidiFile(m_memory.file, settings());
    // The file changed or went away since it was listed: nothing to import.
    if (!tracks || int(tracks->size()) != m_list->count())
        return false;
    bool any = false;
    // Copies each row's tick onto the track with the same index; the count check above keeps rows
    // and tracks aligned.
    for (int i = 0; i < m_list->count(); ++i) {
        (*tracks)[i].chosen = m_list->item(i)->checkState() == Qt::Checked;
        any = any || (*tracks)[i].chosen;
    }
    // Nothing ticked: the track the user stands on is the one meant.
    if (!any)
        (*tracks)[m_list->currentRow()].chosen = true;
    // Without a Load callback the tracks are still prepared and true is returned.
    if (m_load)
        m_load(*tracks, layout());
    return true;
}

} // namespace tunola
