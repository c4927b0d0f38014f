/*
 * Builds a modal window that asks which layers a selection covers, whether it applies on all pages
 * and whether it goes to the clipboard. Each layer name becomes a checkable row, and the two radio
 * buttons rewrite the ticks: one ticks only the current layer, the other ticks every row. The user
 * may still tick rows by hand afterwards. When OK is pressed, ask reads the checkboxes and ticks
 * into a LayerChoice; Cancel gives nullopt.
 */
#include "edit/widgets/SelLayerDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tunola {

SelLayerDialog::SelLayerDialog(int currentLayer, const QStringList& layerNames, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_current(currentLayer)
{
    setObjectName(QStringLiteral("SelLayer"));
    setWindowTitle(tr(QStringLiteral("SelLayer")));
    auto* layout = new QVBoxLayout(this);
    m_clipboard = new QCheckBox(tr(QStringLiteral("Sel2Clipboard")));
    m_allPages = new QCheckBox(tr(QStringLiteral("SelEffOnAllpages")));
    m_currentLayer = new QRadioButton(tr(QStringLiteral("SelCurLayer")));
    m_allLayers = new QRadioButton(tr(QStringLiteral("SelAllLayer")));
    m_layers = new QListWidget;
    for (const QString& name : layerNames) {
        auto* item = new QListWidgetItem(name, m_layers);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // The list is capped at one row more than there are layers, plus 6 pixels; with 20-pixel rows
    // and 4 layers that is 20 * 5 + 6 = 106.
    m_layers->setMaximumHeight(m_layers->sizeHintForRow(0) * (int(layerNames.size()) + 1) + 6);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr(QStringLiteral("Cancel")));
    layout->addWidget(m_clipboard);
    layout->addWidget(m_allPages);
    layout->addWidget(m_currentLayer);
    layout->addWidget(m_allLayers);
    layout->addWidget(m_layers);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The lambda uses m_current, the layer passed in, not whichever row is selected at the time.
    connect(m_currentLayer, &QRadioButton::clicked, this, [this] { tickOnly(m_current); });
    connect(m_allLayers, &QRadioButton::clicked, this, &SelLayerDialog::tickAll);
    // setChecked does not emit clicked, so the first ticks are set here by calling tickOnly
    // directly.
    m_currentLayer->setChecked(true);
    tickOnly(currentLayer);
}

// A layer outside 0..count-1 leaves every row unticked.
void SelLayerDialog::tickOnly(int layer)
{
    for (int i = 0; i < m_layers->count(); ++i)
        m_layers->item(i)->setCheckState(i == layer ? Qt::Checked : Qt::Unchecked);
    m_layers->setCurrentRow(layer);
}

void SelLayerDialog::tickAll()
{
    for (int i = 0; i < m_layers->count(); ++i)
        m_layers->item(i)->setCheckState(Qt::Checked);
    // The selected row stays on the current layer even though every row is ticked.
    m_layers->setCurrentRow(m_current);
}

LayerChoice SelLayerDialog::choice() const
{
    LayerChoice c;
    c.toClipboard = m_clipboard->isChecked();
    c.allPages = m_allPages->isChecked();
    // Copies the tick of each row up to whichever is shorter, the list or c.layers; any entries
    // past the list keep LayerChoice's defaults.
    for (int i = 0; i < m_layers->count() && i < int(c.layers.size()); ++i)
        c.layers[size_t(i)] = m_layers->item(i)->checkState() == Qt::Checked;
    return c;
}

std::optional<LayerChoice> SelLayerDialog::ask(
    int currentLayer, const QStringList& layerNames, const Translate& tr, QWidget* parent)
{
    // The dialog lives on the stack, so choice() must be read before it goes out of scope, as it
    // is here.
    SelLayerDialog dialog(currentLayer, layerNames, tr, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace tunola
