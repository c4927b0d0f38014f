#pragma once

#include "edit/SelectionCommands.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QListWidget;
class QRadioButton;

// The layer choice window ("SelLayer") of Shift + rubber band and of "SelectAll(&A)": which layers,
// whether on all pages, whether the area goes to the clipboard as a picture.
namespace tunola {

class SelLayerDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    SelLayerDialog(int currentLayer, const QStringList& layerNames, Translate tr, QWidget* parent = nullptr);

    // What is ticked now (OK gives this; Cancel gives nothing).
    LayerChoice choice() const;
    // Opens the window; nullopt on Cancel.
    static std::optional<LayerChoice> ask(
        int currentLayer, const QStringList& layerNames, const Translate& tr, QWidget* parent);

    QCheckBox* clipboardBox() const { return m_clipboard; }
    QCheckBox* allPagesBox() const { return m_allPages; }
    QListWidget* layerList() const { return m_layers; }

private:
    void tickOnly(int layer);
    void tickAll();

    int m_current;
    QCheckBox* m_clipboard;
    QCheckBox* m_allPages;
    QRadioButton* m_currentLayer;
    QRadioButton* m_allLayers;
    QListWidget* m_layers;
};

} // namespace tunola
