#pragma once

#include "music/Instruments.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

// The instrument dialog: which General MIDI program each of the sixteen tracks plays. It edits the
// document's `tract` rows and writes them back at once.
namespace tunola {

class Document;
class Language;

// The `tract` rows of a document written back: the table is emptied and refilled in order of `t`.
bool saveTractRows(Document& doc, const std::vector<TractRow>& rows);

class FrmYueQi : public QDialog {
    Q_OBJECT
public:
    FrmYueQi(Document& doc, const Language& lang, QWidget* parent = nullptr);

    void add(); // "InsAdd"
    void remove(); // "InsRemove"
    void instrumentChosen(int program);

    QComboBox* trackChoice() const { return m_track; }
    QComboBox* instrumentList() const { return m_visible; }
    QListWidget* assignments() const { return m_list; }
    const std::vector<TractRow>& rows() const { return m_rows; }
    // Whether anything was written to the document.
    bool changed() const { return m_changed; }

private:
    void refill(int select = -1);
    void store();

    Document& m_doc;
    const Language& m_lang;
    std::vector<TractRow> m_rows;
    QStringList m_hidden; // the entries as stored in rows, whatever the interface shows
    QComboBox* m_track;
    QComboBox* m_visible;
    QListWidget* m_list;
    bool m_changed = false;
};

} // namespace tunola
