#pragma once

#include "shell/gui/ScorePreview.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tunola {

class Language;

// An example score offered at start: its file and the title it carries.
struct ExampleScore {
    QString path;
    QString title;
};

// The start window "MyRecentDoc": New and Open, the recent scores and the example scores in two
// lists, and a picture of the first page of whichever is selected. It closes with the choice: a
// path to open, "CMD0" (New) or "CMD1" (Open); empty when closed otherwise.
class FrmRecentDoc : public QDialog {
    Q_OBJECT
public:
    using Previewer = std::function<ScorePreview(const QString& path)>;

    FrmRecentDoc(const QStringList& recentFiles, const QList<ExampleScore>& examples, const Language& lang,
        Previewer previewer, QWidget* parent = nullptr);

    QString choice() const { return m_choice; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* openChosenButton() const { return m_openChosen; }
    QListWidget* recentList() const { return m_recent; }
    QListWidget* exampleList() const { return m_examples; }
    QLabel* previewPicture() const { return m_picture; }
    // The path whose preview is shown (empty before the first is drawn).
    QString previewedPath() const { return m_previewed; }

private:
    void choose(const QString& choice);
    void showPreview(QListWidgetItem* item);
    QString selectedPath() const;

    QListWidget* m_recent = nullptr;
    QListWidget* m_examples = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_openChosen = nullptr;
    Previewer m_previewer;
    QHash<QString, ScorePreview> m_previews;
    QString m_previewed;
    QString m_choice;
};

// The example scores in the program folder's "examples" folder, by title.
QList<ExampleScore> findExampleScores(const QString& programFolder);

// Shows the start window modally and returns its choice.
QString ShowRecentDocs(QWidget* parent, const QStringList& recentFiles, const QList<ExampleScore>& examples,
    const Language& lang, FrmRecentDoc::Previewer previewer);

} // namespace tunola
