/*
 * Edits which instrument each track uses and writes every change straight back into the document.
 * The dialog loads the track rows from the document's memdata into m_rows. Each of add, remove and
 * instrumentChosen edits that vector through a track helper, then calls store, which rewrites the
 * tempdata table through saveTractRows, and refill, which rebuilds the list from m_rows. m_changed
 * records whether any write succeeded.
 */
#include "shell/gui/FrmYueQi.h"

#include "music/DocumentMidi.h"
#include "shell/core/Language.h"
#include "shell/core/Traditional.h"
#include "shell/gui/FrmShowMsg.h"
#include "shell/gui/LanguageForm.h"
#include "store/Document.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace tunola {

bool saveTractRows(Document& doc, const std::vector<TractRow>& rows)
{
    // Every database step must succeed, and the first failure returns false before commit is
    // reached. The old rows are deleted and the table is selected again before the new rows are
    // appended in vector order.
    clsDB& db = doc.tempdata();
    if (!db.select(Selection::tracks()))
        return false;
    clsDB::Transaction tx(db);
    if (!db.deleteSelected())
        return false;
    if (!db.select(Selection::tracks()))
        return false;
    for (const TractRow& r : rows) {
        if (!db.AddNew() || !db.setField(QStringLiteral("t"), r.t) || !db.setField(QStringLiteral("n"), r.n)
            || !db.setField(QStringLiteral("q"), r.q) || !db.Update())
            return false;
    }
    return tx.commit();
}

FrmYueQi::FrmYueQi(Document& doc, const Language& lang, QWidget* parent)
    : QDialog(parent)
    , m_doc(doc)
    , m_lang(lang)
{
    setWindowTitle(lang.GetLangText("InstrumentSet"));
    m_rows = loadTractRows(doc.memdata());
    const InstrumentLanguage which = instrumentLanguageFor(lang.GetLangText("SysLang"));
    // m_hidden holds the entries in stored form. The combo box below gets the same entries in the
    // same order, converted for a traditional-Chinese interface, so a combo index also indexes
    // m_hidden.
    m_hidden = instrumentEntries(which);

    m_track = new QComboBox;
    m_track->addItems(trackChoiceTexts(lang.GetLangText("Msg_TrackCap")));
    m_visible = new QComboBox;
    for (const QString& entry : m_hidden)
        m_visible->addItem(lang.isChineseBig5() ? ToTraditional(entry) : entry);
    m_list = new QListWidget;
    m_list->setMinimumSize(360, 220);
    auto* addButton = new QPushButton;
    setCaptionKey(addButton, QStringLiteral("InsAdd"));
    auto* removeButton = new QPushButton;
    setCaptionKey(removeButton, QStringLiteral("InsRemove"));
    auto* exitButton = new QPushButton;
    setCaptionKey(exitButton, QStringLiteral("Exit"));
    addButton->setText(lang.GetLangText("InsAdd"));
    removeButton->setText(lang.GetLangText("InsRemove"));
    exitButton->setText(lang.GetLangText("Exit"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_track, 0, 0);
    grid->addWidget(m_visible, 0, 1);
    grid->addWidget(addButton, 0, 2);
    grid->addWidget(m_list, 1, 0, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(removeButton);
    side->addStretch(1);
    side->addWidget(exitButton);
    grid->addLayout(side, 1, 2);

    connect(addButton, &QPushButton::clicked, this, &FrmYueQi::add);
    connect(removeButton, &QPushButton::clicked, this, &FrmYueQi::remove);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_visible, &QComboBox::activated, this, &FrmYueQi::instrumentChosen);
    refill();
}

void FrmYueQi::refill(int select)
{
    m_list->clear();
    m_list->addItems(assignmentLines(m_rows, m_lang.GetLangText("Msg_InsTrackTxt")));
    // Out-of-range values, such as the default -1, skip the selection step.
    if (select >= 0 && select < m_list->count())
        m_list->setCurrentRow(select);
}

void FrmYueQi::store()
{
    // m_changed only turns true on a successful write. A failed save keeps m_rows edited but
    // leaves the flag as it was.
    if (saveTractRows(m_doc, m_rows))
        m_changed = true;
}

void FrmYueQi::add()
{
    // currentIndex is -1 when the combo box is empty. Clamping it to 0 keeps the index usable, and
    // m_hidden.value gives an empty string when 0 is past its end.
    const int program = std::max(0, m_visible->currentIndex());
    const TrackEditResult r
        = addTrackInstrument(m_rows, m_track->currentIndex(), program, m_hidden.value(program));
    if (!r.ok) {
        // The helper's errorKey is a language key, shown as the body under the "Msg_Tips" caption;
        // nothing is stored.
        showMsgKeys(this, m_lang, QStringLiteral("Msg_Tips"), r.errorKey);
        return;
    }
    store();
    refill();
}

void FrmYueQi::remove()
{
    if (!removeTrackInstrument(m_rows, m_list->currentRow()))
        return;
    store();
    refill();
}

void FrmYueQi::instrumentChosen(int program)
{
    // The new instrument goes to the assignment selected in the list. That row is selected again
    // after the refill, so further picks keep editing it.
    const int row = m_list->currentRow();
    if (!changeTrackInstrument(m_rows, row, program, m_hidden.value(program)))
        return;
    store();
    refill(row);
}

} // namespace tunola
