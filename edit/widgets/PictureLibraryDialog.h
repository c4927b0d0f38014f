#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QSpinBox;

// The picture library ("Gallery"): the pictures of the program folder's "wmf" folder by category
// (the files directly in it form the general one, each subfolder another) shown as thumbnails, a
// preview of the chosen one, and "AddPic2Doc", which hands it to the score.
namespace tunola {

class PictureLibraryDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    // Called by "AddPic2Doc": the file to read, its name as a picture record stores it (relative to
    // "wmf", folders separated by "\") and the size of its longer side in pixels.
    using Insert = std::function<void(const QString& file, const QString& storedName, int sidePixels)>;

    PictureLibraryDialog(
        const QString& libraryFolder, int sidePixels, Insert insert, Translate tr, QWidget* parent = nullptr);

    QListWidget* categories() const { return m_categories; }
    QListWidget* pictures() const { return m_pictures; }
    QSpinBox* size() const { return m_size; }
    // The chosen picture's stored name, empty when none is chosen.
    QString chosenName() const;
    // "AddPic2Doc": nothing while no picture is chosen.
    void addChosen();
    // "LoadPic" with a file already chosen: copied into the current category's folder, replacing a
    // picture of that name. False when it could not be copied.
    bool copyIntoCategory(const QString& file);

private:
    void fillCategories();
    void fillPictures();
    void showPreview();
    QString categoryFolder() const;

    QString m_folder;
    Insert m_insert;
    Translate m_tr;
    QStringList m_subfolders; // category i > 0 is m_subfolders[i - 1]
    QListWidget* m_categories;
    QListWidget* m_pictures;
    QLabel* m_preview;
    QSpinBox* m_size;
};

} // namespace tunola
