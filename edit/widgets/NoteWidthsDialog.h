#pragma once

#include "edit/NoteWidths.h"

#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;

// "NoteSetup": the least widths of quarter, eighth, sixteenth and thirty-second note groups, in
// digit widths. OK closes only when every field reads as a width; otherwise the window says so and
// stays open on the field to mend.
namespace tunola {

class NoteWidthsDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;

    NoteWidthsDialog(const NoteWidths& start, Translate tr, QWidget* parent = nullptr);

    // The confirmed widths (valid after accept()).
    const NoteWidths& widths() const { return m_widths; }

    // 0 quarter, 1 eighth, 2 sixteenth, 3 thirty-second.
    QLineEdit* field(int i) const { return m_fields[size_t(i)]; }
    // The message under the fields; hidden until a field does not read.
    QLabel* error() const { return m_error; }

    void accept() override;

private:
    Translate m_tr;
    NoteWidths m_widths;
    std::array<QLineEdit*, 4> m_fields {};
    QLabel* m_error;
};

} // namespace tunola
