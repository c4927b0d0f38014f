/*
 * Builds a row of document tab buttons between a "previous" and a "next" arrow, with a close
 * button pushed to the right end by a stretch. The five tab buttons are made once and reused:
 * setTabs hides them all and then labels, styles and shows one per given label, so the buttons
 * outlive every change of documents. A click becomes a signal carrying the button's slot in the
 * shown group, not a document number; the arrows and the close button only pass their clicks on as
 * signals.
 */
#include "shell/gui/TabStrip.h"

#include "shell/core/Language.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace tunola {

namespace {
    // The current tab stands out in dark blue (red 0, green 0, blue 192); the others take the
    // menu bar's colours.
    const QString kTabStyle = QStringLiteral(
        "QToolButton { border: 1px solid palette(mid); border-bottom: none; border-top-left-radius: 5px;"
        " border-top-right-radius: 5px; padding: 4px 12px; background: palette(button); }"
        "QToolButton:hover { background: palette(light); }"
        "QToolButton[current=\"true\"] { background: rgb(0,0,192); color: white; border-color: rgb(0,0,150);"
        " border-left: 3px solid rgb(120,170,255); }");
} // namespace

TabStrip::TabStrip(const Language& lang, QWidget* parent)
    : QWidget(parent)
    , m_lang(lang)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 0);
    row->setSpacing(2);
    m_previous = new QToolButton;
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setAutoRaise(true);
    m_next = new QToolButton;
    m_next->setArrowType(Qt::RightArrow);
    m_next->setAutoRaise(true);
    row->addWidget(m_previous);
    // Five slots, each created hidden; a slot stays hidden until setTabs gives it a label.
    for (int i = 0; i < 5; ++i) {
        auto* t = new QToolButton;
        t->setStyleSheet(kTabStyle);
        t->setToolButtonStyle(Qt::ToolButtonTextOnly);
        t->hide();
        // The slot number is captured by value, so the fourth button always emits tabClicked(3),
        // whichever document it shows at the moment.
        connect(t, &QToolButton::clicked, this, [this, i] { Q_EMIT tabClicked(i); });
        m_tabs << t;
        row->addWidget(t);
    }
    row->addWidget(m_next);
    row->addStretch(1);
    m_close = new QToolButton;
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    row->addWidget(m_close);
    connect(m_previous, &QToolButton::clicked, this, &TabStrip::previousGroup);
    connect(m_next, &QToolButton::clicked, this, &TabStrip::nextGroup);
    connect(m_close, &QToolButton::clicked, this, &TabStrip::closeCurrent);
    // Tooltips are filled from the language here and again each time the language changes.
    retranslate();
}

void TabStrip::retranslate()
{
    m_previous->setToolTip(m_lang.GetLangText("Tip_Prev"));
    m_next->setToolTip(m_lang.GetLangText("Tip_Next"));
    m_close->setToolTip(m_lang.GetLangText("Tip_CloseCurDoc"));
}

void TabStrip::setTabs(const std::vector<TabLabel>& tabs)
{
    // Hiding every slot first means a group with fewer than five documents leaves its unused slots
    // hidden.
    for (QToolButton* t : m_tabs)
        t->hide();
    for (const TabLabel& label : tabs) {
        // The slot is the document index modulo five, so documents 7 and 12 both land on slot 2,
        // and a later label for a slot overwrites an earlier one. A negative index gives a
        // negative remainder, for which value() returns null, and that label is skipped.
        QToolButton* t = m_tabs.value(label.docIndex % 5);
        if (!t)
            continue;
        t->setText(label.text);
        t->setToolTip(label.tooltip);
        t->setProperty("current", label.current);
        t->setProperty("docIndex", label.docIndex);
        // The property changes the style sheet's choice only after a re-polish.
        t->style()->unpolish(t);
        t->style()->polish(t);
        t->show();
    }
}

} // namespace tunola
