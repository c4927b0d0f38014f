/*
 * The list is rebuilt from the Entries callback in the chosen order whenever the order changes.
 * Each item keeps its file in UserRole, separate from the padded display line. A click hands that
 * file to Pick, and the dialog stays open.
 */
#include "edit/widgets/HistoryDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tunola {

HistoryDialog::HistoryDialog(Entries entries, Pick pick, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_entries(std::move(entries))
    , m_pick(std::move(pick))
{
    setObjectName(QStringLiteral("frmrecentfile"));
    setWindowTitle(tr(QStringLiteral("HistoryRecord")));
    auto* column = new QVBoxLayout(this);
    auto* orders = new QHBoxLayout;
    m_byName = new QRadioButton(tr(QStringLiteral("SortByName")), this);
    m_byTime = new QRadioButton(tr(QStringLiteral("SortByTime")), this);
    // The time order is checked before the signals are connected, so this does not trigger an
    // extra fill.
    m_byTime->setChecked(true);
    orders->addWidget(m_byName);
    orders->addWidget(m_byTime);
    orders->addStretch(1);
    column->addLayout(orders);
    m_list = new QListWidget(this);
    // The entries are padded to line up: a fixed-pitch font keeps the columns.
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setMinimumSize(360, 260);
    column->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    column->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Only byName's toggled is connected. It fires both when byName is checked and when it is
    // unchecked, so each switch refills the list exactly once.
    connect(m_byName, &QRadioButton::toggled, this, [this] { fill(); });
    // Pick runs on every click, without a selection check. Nothing happens if no Pick was given.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (m_pick)
            m_pick(item->data(Qt::UserRole).toString());
    });
    fill();
}

void HistoryDialog::fill()
{
    const QList<HistoryEntry> entries
        = m_entries(m_byName->isChecked() ? HistoryOrder::ByName : HistoryOrder::ByTime);
    // The longest name lets historyLine pad every name to the same width. An empty list leaves the
    // width at 0.
    int width = 0;
    for (const HistoryEntry& e : entries)
        width = std::max(width, int(e.name.size()));
    // Clearing first keeps items from earlier fills from staying in the list.
    m_list->clear();
    for (const HistoryEntry& e : entries) {
        auto* item = new QListWidgetItem(historyLine(e, width), m_list);
        item->setData(Qt::UserRole, e.file);
    }
}

} // namespace tunola
