#pragma once

#include "edit/AlignCommands.h"
#include "edit/InsertCommands.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <functional>

class QAction;
class QDialog;
class QKeySequence;
class QMainWindow;
class QMenu;

// The layout and insert commands of the main window: the align items, "DistanceSame...",
// "AutoAlign...", the layout options and note widths of the Option menu, the voice spacing and voice
// settings windows, and the Insert menu's marks, pictures, page numbers, key changes and tuplet slurs.
// The main window makes one and lets it add its items to the menus; everything here only opens the
// windows and runs the commands of edit/.
namespace tunola {

class DocumentSet;
class DocumentUi;
class EditingController;
class PageViewer;

struct LayoutCommandParts {
    QMainWindow* window = nullptr;
    DocumentSet* documents = nullptr;
    PageViewer* view = nullptr;
    EditingController* editing = nullptr;
    DocumentUi* ui = nullptr;
    QString programFolder; // holds the picture library "wmf"
    QString interfaceFont;
    // Makes a menu action whose caption is a language key (the window translates it).
    std::function<QAction*(const QString& key, std::function<void()> run, const QKeySequence& keys)>
        makeAction;
    // Called after a command moved lines between pages: the page list is built again.
    std::function<void()> pagesChanged;
};

class LayoutCommands : public QObject {
    Q_OBJECT
public:
    explicit LayoutCommands(LayoutCommandParts parts, QObject* parent = nullptr);

    void addEditItems(QMenu* edit);
    void addInsertItems(QMenu* insert);
    void addOptionItems(QMenu* option);

    // The commands, as the menu items run them.
    void autoAlign();
    void align(AlignKind kind);
    void distanceSame();
    void toggleOption(LayoutOption option);
    void equalBars(bool on);
    void spacingSettings();
    void noteWidths(); // "NoteSetup"
    void lineSettings();
    void insertMark(const QString& markText);
    void insertTupletSlur();
    void insertDynamic(const QString& name);
    void insertKeySign();
    void insertPictureFromFile();
    void pictureLibrary();
    void insertPageNumbers();

    // Where new marks go: the last press on the page (page twips), or near the frame's top left.
    QPointF insertPoint() const;
    const AutoAlignSettings& autoAlignSettings() const { return m_autoAlign; }

    // When set, a window is handed here instead of being shown modally (tests drive it and close
    // it with accept or reject).
    std::function<void(QDialog&)> windowOpened;
    // When set, answers the file question of "LoadImgFile..." (tests).
    std::function<QString()> chooseFile;

private:
    bool ready(); // a document, and no edit left pending
    int runWindow(QDialog& d);
    QString tr(const QString& key) const;
    InsertPlace place() const;
    void updateOptionChecks();
    // Copies a picture into the score's folder under a name not yet taken; the copy's path, or
    // empty when it could not be copied.
    static QString copyBeside(const QString& file, const QString& folder);

    LayoutCommandParts m_parts;
    AutoAlignSettings m_autoAlign; // the distances live for the program run
    QPointF m_press { -1, -1 };
    int m_pictureSide = 16; // pixels
    QList<QPair<QAction*, LayoutOption>> m_optionActions;
};

} // namespace tunola
