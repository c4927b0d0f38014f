#pragma once

#include "store/Properties.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tunola {

class Document;
class Language;

// The document properties window: a view over PropertiesForm. OK applies the form to the document
// (header, page size, title block); a refusal shows its message and keeps the window open.
class FrmProperties : public QDialog {
    Q_OBJECT
public:
    FrmProperties(Document& doc, const Language& lang, const TitleFonts& fonts,
        std::function<void()> undoSnapshot, QWidget* parent = nullptr);

    // The form as the boxes hold it now.
    PropertiesForm form() const;
    // The title confirmed by OK (the document title used to propose file names).
    QString acceptedTitle() const { return m_acceptedTitle; }

    void accept() override;

private:
    static QString millimetresShown(const QString& box);
    void fill(const PropertiesForm& f);
    void choosePaper(int index);
    void setVertical(bool vertical);
    void stepBraces(int delta);
    void braceTextEdited();
    QString text(const char* key, const char* fallback) const;

    Document& m_doc;
    const Language& m_lang;
    TitleFonts m_fonts;
    std::function<void()> m_undoSnapshot;
    PropertiesForm m_form; // lists and the parts no box edits
    QString m_acceptedTitle;

    QLineEdit* m_title;
    QLineEdit* m_subtitle;
    QLineEdit* m_style;
    QComboBox* m_numerator;
    QComboBox* m_denominator;
    QComboBox* m_key;
    QComboBox* m_speedGlyph;
    QLineEdit* m_speed;
    QLineEdit* m_speedWords;
    QPlainTextEdit* m_author;
    QComboBox* m_paper;
    QRadioButton* m_verDir;
    QRadioButton* m_horDir;
    QLineEdit* m_width;
    QLineEdit* m_height;
    QCheckBox* m_autoBraces;
    QLineEdit* m_braceSpacing;
    QCheckBox* m_apply2Title;
};

} // namespace tunola
