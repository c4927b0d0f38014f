#include "shell/gui/FrmRecentDoc.h"

#include "shell/core/Language.h"
#include "store/RecentFiles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tunola {

FrmRecentDoc::FrmRecentDoc(
    const QStringList& recentFiles, const Language& lang, bool mainVisible, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOpenrecentFile"));
    setModal(true);
    setWindowTitle(lang.GetLangText("MyRecentDoc"));

    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kRecentFilesKept; ++i) {
        auto* link = new QLabel(this);
        link->setAlignment(Qt::AlignCenter);
        link->setTextFormat(Qt::RichText);
        const QString path = recentFiles.value(i);
        link->setVisible(!path.isEmpty());
        if (!path.isEmpty()) {
            // The caption is a file name: escaped, never taken as markup.
            link->setText(
                QStringLiteral("<a href=\"%1\" style=\"color:#0000ff; text-decoration:underline\">%2</a>")
                    .arg(i)
                    .arg(recentCaption(path).toHtmlEscaped()));
            link->setToolTip(path);
            connect(link, &QLabel::linkActivated, this, [this, path] { choose(path); });
        }
        m_links << link;
        layout->addWidget(link);
    }

    auto* row = new QHBoxLayout;
    const char* const captions[] = { langKey("New(&N)..."), langKey("Open(&O)..."), langKey("History ..."),
        langKey("ImportMIDI(&M)..."), langKey("Exit") };
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(lang.GetLangText(captions[i]), this);
        b->setObjectName(QStringLiteral("CMD%1").arg(i));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        const QString choice = QStringLiteral("CMD%1").arg(i);
        connect(b, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        m_buttons << b;
        row->addWidget(b);
    }
    m_buttons[2]->setEnabled(mainVisible);
    m_buttons[3]->setEnabled(mainVisible);
    layout->addLayout(row);
}

bool FrmRecentDoc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        const qsizetype i = m_buttons.indexOf(qobject_cast<QPushButton*>(watched));
        if (i >= 0)
            m_lastPointed = static_cast<int>(i);
    }
    return QDialog::eventFilter(watched, event);
}

void FrmRecentDoc::keyPressEvent(QKeyEvent* event)
{
    // Enter and Space choose the button last pointed at.
    const int k = event->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
        if (m_buttons[m_lastPointed]->isEnabled())
            choose(QStringLiteral("CMD%1").arg(m_lastPointed));
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmRecentDoc::choose(const QString& choice)
{
    m_choice = choice;
    accept();
}

QString ShowRecentDocs(
    QWidget* parent, const QStringList& recentFiles, const Language& lang, bool mainVisible)
{
    FrmRecentDoc w(recentFiles, lang, mainVisible, parent);
    w.exec();
    return w.choice();
}

} // namespace tunola
