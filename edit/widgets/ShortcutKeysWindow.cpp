/*
 * Lists every note palette button with the keys bound to it, and edits the shared ShortcutKeys
 * table directly. Rows are built once, in palette order, with the button number stored in column
 * 0. showKeys rewrites only the keys column and then the button states; every action (setting,
 * removing, resetting) changes m_keys first and calls showKeys afterwards. Setting a key hands off
 * to the modal FrmQKey window for the chosen button. OK only closes, because every change is
 * already made.
 */
#include "edit/widgets/ShortcutKeysWindow.h"

#include "edit/ShortcutKeys.h"
#include "edit/widgets/FrmQKey.h"
#include "edit/widgets/NoteEntryPanel.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tunola {

namespace {
    // Role under which column 0 of each row keeps its palette button number.
    constexpr int kButtonRole = Qt::UserRole;

    // What a palette button does, for the buttons whose face says too little and that carry no tip.
    QString purpose(int button, const ShortcutKeysWindow::Translate& tr)
    {
        // Button numbers map to caption keys by range. Any other number gets an empty text, so its
        // row's description stays blank unless the palette gives a tip.
        if (button >= 53 && button <= 56)
            return tr(QStringLiteral("SKeyValue"));
        if (button == 63)
            return tr(QStringLiteral("SKeyDash"));
        if (button == 64)
            return tr(QStringLiteral("SKeyDot"));
        if (button == 65)
            return tr(QStringLiteral("SKeyRest"));
        // The "[V]" in the caption becomes the button number minus 65: button 68 gives 3, and the
        // range 66..72 gives 1..7.
        if (button >= 66 && button <= 72)
            return tr(QStringLiteral("SKeyDegree"))
                .replace(QLatin1String("[V]"), QString::number(button - 65));
        if (button == 73)
            return tr(QStringLiteral("SKeySilent"));
        if (button == 74 || button == 75)
            return tr(QStringLiteral("SKeyHidden"));
        if (button == 76)
            return tr(QStringLiteral("SKeyBarLine"));
        return {};
    }
} // namespace

ShortcutKeysWindow::ShortcutKeysWindow(
    ShortcutKeys& keys, const NoteEntryPanel& palette, Translate tr, QWidget* parent)
    : QDialog(parent)
    , m_keys(keys)
    , m_tr(std::move(tr))
{
    setObjectName(QStringLiteral("ShortcutKeys"));
    setWindowTitle(m_tr(QStringLiteral("ShortcutKeys")));
    auto* column = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstkeys"));
    m_list->setRootIsDecorated(false);
    // The captions come from one text split on '|'. setColumnCount then fixes the list at three
    // columns, whatever that split yields.
    m_list->setHeaderLabels(m_tr(QStringLiteral("Cap_SKeyColumns")).split(u'|'));
    m_list->setColumnCount(3);
    m_list->setMinimumWidth(420);
    // palette.button must return a button for every number listed, as b is used without a check.
    for (int number : NoteEntryPanel::buttonsInOrder()) {
        const QToolButton* b = palette.button(number);
        // The palette's own tip where it has one, so both say the same.
        const QString what = b->toolTip().isEmpty() ? purpose(number, m_tr) : b->toolTip();
        // The keys column starts empty; showKeys fills it.
        auto* item = new QTreeWidgetItem(m_list, { b->text(), what, QString() });
        item->setData(0, kButtonRole, number);
        item->setTextAlignment(0, Qt::AlignCenter);
    }
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    column->addWidget(m_list, 1);

    auto* row = new QHBoxLayout;
    m_set = new QPushButton(m_tr(QStringLiteral("SKeySet")), this);
    m_set->setObjectName(QStringLiteral("SKeySet"));
    m_remove = new QPushButton(m_tr(QStringLiteral("ResetCurSkey")), this);
    m_remove->setObjectName(QStringLiteral("ResetCurSkey"));
    auto* all = new QPushButton(m_tr(QStringLiteral("ResetAllSkeys")), this);
    all->setObjectName(QStringLiteral("ResetAllSkeys"));
    // With autoDefault off, none of these becomes the default when focused, so Enter stays with
    // OK.
    for (QPushButton* b : { m_set, m_remove, all }) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    auto* close = new QDialogButtonBox(this);
    close->addButton(m_tr(QStringLiteral("OK")), QDialogButtonBox::AcceptRole)->setDefault(true);
    row->addWidget(close);
    column->addLayout(row);

    connect(m_set, &QPushButton::clicked, this, &ShortcutKeysWindow::setKey);
    connect(m_remove, &QPushButton::clicked, this, &ShortcutKeysWindow::removeKey);
    connect(all, &QPushButton::clicked, this, &ShortcutKeysWindow::resetAll);
    connect(close, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Activating a row, by double click or Enter, opens the key window just like "SKeySet".
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { setKey(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // Fills the keys before sizing. The keys column is then kept at least eight 'M' widths wide,
    // for example 80 pixels when 'M' is 10 pixels.
    showKeys();
    m_list->resizeColumnToContents(0);
    m_list->setColumnWidth(
        2, std::max(m_list->columnWidth(2), m_list->fontMetrics().horizontalAdvance(u'M') * 8));
    // Tall enough for every button at once: the list is short, and scrolling hides half the palette.
    const int rows = m_list->topLevelItemCount() * m_list->sizeHintForRow(0);
    // The minimum height is every row at the first row's height, plus the header, both frame edges
    // and 4 pixels.
    m_list->setMinimumHeight(rows + m_list->header()->sizeHint().height() + 2 * m_list->frameWidth() + 4);
    // Choosing the first row fires currentItemChanged, which enables "SKeySet" at once.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->setFocus();
}

int ShortcutKeysWindow::chosenButton() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // With no current row the result is -1, which disables both buttons and makes the actions
    // return early.
    return item ? item->data(0, kButtonRole).toInt() : -1;
}

// A number with no row leaves the choice unchanged.
void ShortcutKeysWindow::choose(int button)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(0, kButtonRole).toInt() == button)
            m_list->setCurrentItem(m_list->topLevelItem(i));
}

void ShortcutKeysWindow::showKeys()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        QStringList names;
        // Each key code is shown as the single character QChar makes of it, and several keys are
        // joined by ", ".
        for (int k : m_keys.keysOf(item->data(0, kButtonRole).toInt()))
            names << QString(QChar(k));
        item->setText(2, names.join(QStringLiteral(", ")));
    }
    // Called after any change because whether "ResetCurSkey" is enabled depends on the keys just
    // shown.
    updateButtons();
}

void ShortcutKeysWindow::updateButtons()
{
    const int button = chosenButton();
    m_set->setEnabled(button >= 0);
    m_remove->setEnabled(button >= 0 && !m_keys.keysOf(button).isEmpty());
}

void ShortcutKeysWindow::setKey()
{
    const int button = chosenButton();
    if (button < 0)
        return;
    // FrmQKey edits m_keys itself. The table is redrawn however the window closes, since it may
    // already have changed.
    FrmQKey window(m_keys, button, m_tr, this);
    window.exec();
    showKeys();
}

void ShortcutKeysWindow::removeKey()
{
    const int button = chosenButton();
    if (button < 0)
        return;
    m_keys.removeFirst(button);
    showKeys();
}

void ShortcutKeysWindow::resetAll()
{
    m_keys.resetAll();
    showKeys();
}

} // namespace tunola
