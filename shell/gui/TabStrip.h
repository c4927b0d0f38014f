#pragma once

#include "store/DocumentSet.h"

#include <QList>
#include <QWidget>

class QToolButton;

// The document tabs: five labels for the shown group of five documents, "previous" and "next"
// group buttons and a close button. The current document's tab is dark blue.
namespace tunola {

class Language;

class TabStrip : public QWidget {
    Q_OBJECT
public:
    TabStrip(const Language& lang, QWidget* parent = nullptr);

    // Shows the labels of the shown group.
    void setTabs(const std::vector<TabLabel>& tabs);
    QToolButton* tab(int i) const { return m_tabs.value(i); }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* closeButton() const { return m_close; }
    void retranslate();

Q_SIGNALS:
    void tabClicked(int tab); // 0-4 in the shown group
    void previousGroup();
    void nextGroup();
    void closeCurrent();

private:
    const Language& m_lang;
    QList<QToolButton*> m_tabs;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_close;
};

} // namespace tunola
