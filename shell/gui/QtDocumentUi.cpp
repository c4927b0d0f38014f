/*
 * Shows the document commands' dialogs with Qt widgets: message and failure windows built from
 * language keys, a yes/no box with an optional cancel, open and save file dialogs, and a busy
 * panel. All texts go through the Language given at construction. The parent widget is held in a
 * QPointer, so once it is destroyed the dialogs get a null parent rather than a dangling one.
 * qtFilters turns the pipe-separated filter strings the commands pass into Qt name filters, and
 * the save dialog maps the chosen filter back to a 1-based index. textOr supplies built-in English
 * or Chinese texts for keys a language lacks.
 */
#include "shell/gui/QtDocumentUi.h"

#include "shell/core/Language.h"
#include "shell/gui/FrmShowMsg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tunola {

QtDocumentUi::QtDocumentUi(const Language& lang, QWidget* parent)
    : m_lang(lang)
    , m_parent(parent)
{
}

QString QtDocumentUi::GetLangText(const QString& key) const { return m_lang.GetLangText(key); }

void QtDocumentUi::showMessage(const QString& captionKey, const QString& textKey)
{
    showMsgKeys(m_parent, m_lang, captionKey, textKey);
}

void QtDocumentUi::showFailure(const QString& captionKey, const QString& textKey, const QString& reason)
{
    // Failure texts carry a [V] placeholder. The reason is put in its place with native
    // separators, so "C:/docs" shows as "C:\docs" on Windows.
    FrmShowMsg window(m_lang, m_parent);
    window.setMessage(m_lang.GetLangText(captionKey),
        m_lang.GetLangText(textKey).replace(QStringLiteral("[V]"), QDir::toNativeSeparators(reason)));
    window.exec();
}

Answer QtDocumentUi::ask(const QString& caption, const QString& text, bool withCancel)
{
    QMessageBox box(QMessageBox::Warning, caption, text,
        QMessageBox::Yes | QMessageBox::No | (withCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
        m_parent);
    // Button captions come from the language, so the box speaks the program's language rather than
    // Qt's.
    box.setButtonText(QMessageBox::Yes, m_lang.GetLangText("Yes"));
    box.setButtonText(QMessageBox::No, m_lang.GetLangText("No"));
    if (withCancel)
        box.setButtonText(QMessageBox::Cancel, m_lang.GetLangText("Cancel"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Any result other than Yes or No counts as Cancel when Cancel was offered, and as No
        // otherwise.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

// The string "Score (*.lfx)|*.lfx;*.txt" splits into 2 parts. The name loses its bracket and
// becomes "Score", the patterns become "*.lfx *.txt", and the result is "Score (*.lfx *.txt)". An
// odd trailing part with no patterns is dropped by the i + 1 bound. An empty name shows the
// patterns in both places.
QStringList QtDocumentUi::qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const qsizetype paren = name.indexOf(u'(');
        if (paren >= 0)
            name = name.left(paren).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << QStringLiteral("%1 (%2)").arg(name.isEmpty() ? patterns : name, patterns);
    }
    return out;
}

std::optional<QString> QtDocumentUi::chooseOpenFile(const QString& title, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(
        m_parent, title, QString(), qtFilters(filter).join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

SaveDialogResult QtDocumentUi::chooseSaveFile(const SaveDialogRequest& request)
{
    const QStringList filters = qtFilters(request.filter);
    QFileDialog dialog(m_parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // filterIndex is 1-based, like the filter string's pairs. Out-of-range values leave Qt's own
    // first filter selected.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    dialog.selectFile(request.proposedName);
    // The document commands add the type's extension themselves ("song" becomes "song.lfx").
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelling gives a default-constructed result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    SaveDialogResult r;
    r.path = dialog.selectedFiles().first();
    // indexOf gives -1 when the selected filter is not in the list; +1 makes that 0, which is then
    // raised to 1.
    r.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (r.filterIndex < 1)
        r.filterIndex = 1;
    return r;
}

void QtDocumentUi::showBusy(const QString& key)
{
    // An empty key ends the busy state. The panel is deleted (delete on a null pointer does
    // nothing) and the wait cursor pushed below is popped.
    if (key.isEmpty()) {
        delete m_busy;
        QApplication::restoreOverrideCursor();
        return;
    }
    // The panel and the wait cursor are made once. Later calls with another key only change the
    // text, so the override cursor is pushed once per busy period.
    if (!m_busy) {
        auto* panel = new QLabel(m_parent, Qt::Tool | Qt::FramelessWindowHint);
        panel->setMargin(18);
        panel->setStyleSheet(QStringLiteral("QLabel { background: #fffbe6; border: 1px solid #c9b458; }"));
        m_busy = panel;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    auto* label = static_cast<QLabel*>(m_busy.data());
    label->setText(m_lang.GetLangText(key));
    label->adjustSize();
    // The panel is a top-level tool window, so it is centred on the parent in global coordinates.
    // Without a parent it stays where Qt places it.
    if (m_parent)
        label->move(m_parent->mapToGlobal(m_parent->rect().center()) - label->rect().center());
    label->show();
    // Long operations run on this thread: let the panel paint before the work starts.
    for (int i = 0; i < 11; ++i)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tunola

namespace tunola {

QString textOr(const Language& lang, const QString& key, const char* english, const char* chinese)
{
    // The language's own text always wins over the built-in ones.
    if (lang.hasKey(key))
        return lang.GetLangText(key);
    const QString sysLang = lang.GetLangText("SysLang");
    // Chinese is chosen by prefix, so any SysLang value starting with "Chinese" selects it.
    return sysLang.startsWith(QStringLiteral("Chinese")) ? QString::fromUtf8(chinese)
                                                         : QString::fromUtf8(english);
}

} // namespace tunola
