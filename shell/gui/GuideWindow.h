#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace tunola {

class Language;

// Help > User Guide and Help > Code Reference: the guide's pages (Markdown with pictures, in the
// program folder's "guide" folder, one folder per language) with their contents and a search. The
// code reference is the same window opened at the page of codes, small enough to stay beside the
// page while typing.
class GuideWindow : public QWidget {
    Q_OBJECT
public:
    GuideWindow(const Language& lang, const QString& programFolder, QWidget* parent = nullptr);

    // Shows a page of the guide ("codes.md"); false when the guide does not have it.
    bool showPage(const QString& fileName);
    // Keeps only the pages that contain `text` in the contents and marks its first place on the
    // page shown; an empty text lists every page again.
    void search(const QString& text);

    // For tests and the status line: the language folder in use, the pages in the contents (file
    // names, in the index's order), the page shown and its text.
    QString folder() const { return m_folder; }
    QStringList pages() const { return m_pages; }
    QStringList listedPages() const;
    QString currentPage() const;
    QString currentText() const;

private:
    QString m_folder;
    QStringList m_pages;
    QStringList m_titles;
    QLineEdit* m_search = nullptr;
    QListWidget* m_contents = nullptr;
    QTextBrowser* m_text = nullptr;
};

// The guide's language folder for an interface language: Chinese interfaces read "zh", any other "en".
QString guideLanguageFolder(const Language& lang);

} // namespace tunola
