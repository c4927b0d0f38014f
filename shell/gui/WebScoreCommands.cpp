/*
 * Wires the web score commands into the menus and carries each of them out. The constructor loads
 * the saved service address and hands its parsed URL to the ServiceClient, and every command reads
 * that URL back through service(). The list and upload actions are enabled only while that URL is
 * non-empty, so refreshActions runs again after every address change and every language change.
 * Downloads and uploads run through the client asynchronously; each callback clears the status
 * line, reports any failure through the language text and then emits exactly one finished signal.
 * chooseService builds the address window and checks and saves the address before accepting, and
 * it shows the window modally unless a test hook takes it.
 */
#include "shell/gui/WebScoreCommands.h"

#include "shell/core/Language.h"
#include "shell/core/ScoreService.h"
#include "shell/gui/LanguageForm.h"
#include "shell/gui/QtDocumentUi.h"
#include "shell/gui/ServiceClient.h"
#include "store/Document.h"
#include "store/DocumentUi.h"
#include "store/ScoreText.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tunola {

// The client is a Qt child of this object, so it is destroyed with it.
WebScoreCommands::WebScoreCommands(WebScoreParts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_client(new ServiceClient(this))
{
    // m_address keeps the text for the setting window; the client gets only the parsed URL, which
    // service() and refreshActions read back.
    m_address = loadServiceAddress(m_parts.configFolder);
    m_client->setService(parseServiceAddress(m_address).url);
}

QString WebScoreCommands::text(const char* key) const
{
    return m_parts.lang->GetLangText(QString::fromLatin1(key));
}

const QUrl& WebScoreCommands::service() const { return m_client->service(); }

void WebScoreCommands::addFileItems(QMenu* file)
{
    // The submenu's title is left empty here and is set by retranslate.
    m_menu = file->addMenu(QString());
    m_menu->setObjectName(QStringLiteral("WebScores"));
    // A disabled item says why in its tooltip, as the tool bar's buttons do.
    m_menu->setToolTipsVisible(true);
    // Only these two actions are kept, because refreshActions enables them by whether a service is
    // set; the setting item is never disabled.
    m_list = m_parts.makeAction(QStringLiteral("WebScoreList..."), [this] { showScoreList(); }, {});
    m_upload = m_parts.makeAction(QStringLiteral("WebUpload..."), [this] { upload(); }, {});
    m_menu->addActions({ m_list, m_upload });
    m_menu->addSeparator();
    m_menu->addAction(
        m_parts.makeAction(QStringLiteral("ServiceSetting..."), [this] { chooseService(); }, {}));
    // Gives the two actions their first enabled state and disabled reason.
    refreshActions();
}

void WebScoreCommands::addOptionItems(QMenu* option)
{
    option->addAction(
        m_parts.makeAction(QStringLiteral("ServiceSetting..."), [this] { chooseService(); }, {}));
}

void WebScoreCommands::retranslate()
{
    if (m_menu)
        m_menu->setTitle(text("WebScores"));
    refreshActions();
}

void WebScoreCommands::refreshActions()
{
    const bool set = !service().isEmpty();
    for (QAction* a : { m_list, m_upload }) {
        // Both pointers are null until addFileItems has run, for example when setServiceAddress is
        // called first.
        if (!a)
            continue;
        // The reason first: the tool bar rewrites the tooltip when the enabled state changes.
        a->setProperty(disabledReasonProperty, set ? QString() : QStringLiteral("Tip_NoService"));
        // The property holds the language key and the status tip holds the translated text.
        a->setStatusTip(set ? QString() : text("Tip_NoService"));
        a->setEnabled(set);
    }
}

bool WebScoreCommands::setServiceAddress(const QString& address)
{
    // A refused address returns false before anything is written, so the file, the client and
    // m_address keep their old values.
    const ServiceAddress parsed = parseServiceAddress(address);
    if (!parsed.errorKey.isEmpty())
        return false;
    // The address is saved before any state changes, so a failed save leaves the old address in
    // use.
    if (!saveServiceAddress(m_parts.configFolder, address))
        return false;
    m_address = address.trimmed();
    m_client->setService(parsed.url);
    refreshActions();
    return true;
}

void WebScoreCommands::report(const QString& errorKey, const QString& detail)
{
    // With no detail the key itself goes to the message window; otherwise it is translated here
    // and joined to the detail with an HTML line break.
    if (detail.isEmpty())
        m_parts.ui->showMessage(QStringLiteral("Msg_OprTips"), errorKey);
    else // the message window shows a text that is not a key as it stands
        m_parts.ui->showMessage(QStringLiteral("Msg_OprTips"),
            m_parts.lang->GetLangText(errorKey) + QStringLiteral("<br>") + detail);
}

void WebScoreCommands::openLink(const QString& address)
{
    // Yields either an error key or the download URL for the address.
    const LinkRequest link = scoreLinkRequest(service(), address, QStringLiteral(TUNOLA_VERSION));
    if (!link.errorKey.isEmpty()) {
        // For a missing service the key says everything; any other refusal shows the offending
        // address under the message.
        report(link.errorKey, link.errorKey == u"Err_NoService" ? QString() : address);
        Q_EMIT finished(false);
        return;
    }
    if (m_parts.showStatus)
        m_parts.showStatus(text("Msg_DownLoading"));
    m_client->get(link.download, [this](const ServiceReply& reply) {
        if (m_parts.showStatus)
            m_parts.showStatus(QString());
        if (!reply.ok) {
            report(reply.errorKey, reply.detail);
            Q_EMIT finished(false);
            return;
        }
        // A page in place of the score (an error page, a login form) must not become a document.
        if (!isScoreReply(reply.body)) {
            report(QStringLiteral("Err_ReplyNotScore"), QString());
            Q_EMIT finished(false);
            return;
        }
        // The signal carries openScore's result: false when the import refused the text, which has
        // then shown its own message.
        Q_EMIT finished(m_parts.openScore(reply.body));
    });
}

void WebScoreCommands::showScoreList()
{
    if (service().isEmpty()) {
        report(QStringLiteral("Tip_NoService"), QString());
        return;
    }
    const QUrl page = servicePage(service(), QStringLiteral("lflist2.asp"));
    // A test hook, when set, takes the page in place of the system's browser.
    if (openBrowser)
        openBrowser(page);
    else if (!QDesktopServices::openUrl(page))
        report(QStringLiteral("Err_ServiceFailed"), page.toDisplayString());
}

void WebScoreCommands::upload()
{
    if (service().isEmpty()) {
        report(QStringLiteral("Tip_NoService"), QString());
        return;
    }
    // A missing hook is treated the same as having no document open.
    Document* doc = m_parts.currentDocument ? m_parts.currentDocument() : nullptr;
    if (!doc) {
        report(QStringLiteral("Tip_NoDocument"), QString());
        return;
    }
    const QString scoreText = DBtoTXT(*doc);
    // The title is the NAME header cut at its first line break of any kind and then trimmed, so "
    // Song \nMore" gives "Song".
    const QString title = scoreTextHeader(scoreText, QStringLiteral("NAME"))
                              .section(QRegularExpression(QStringLiteral("\r\n|\r|\n")), 0, 0)
                              .trimmed();
    const QUrl target = servicePage(service(), QStringLiteral("lfupload.asp"));
    // The whole score leaves the computer: say where to, and let the user say no.
    const QString question
        = text("Msg_UploadAsk").replace(QStringLiteral("[V]"), title.isEmpty() ? QStringLiteral("?") : title)
        + QStringLiteral("\n") + target.toDisplayString();
    // Any answer but Yes cancels, and finished(false) still ends the command for a waiting caller.
    if (m_parts.ui->ask(text("Msg_Tips"), question, false) != Answer::Yes) {
        Q_EMIT finished(false);
        return;
    }
    if (m_parts.showStatus)
        m_parts.showStatus(text("Msg_Uploading"));
    const QByteArray form
        = uploadForm(title, scoreTextHeader(scoreText, QStringLiteral("COPYRIGHT")), scoreText);
    m_client->post(target, form, [this](const ServiceReply& reply) {
        if (m_parts.showStatus)
            m_parts.showStatus(QString());
        if (reply.ok)
            m_parts.ui->showMessage(QStringLiteral("Msg_OprTips"), QStringLiteral("Msg_UploadDone"));
        else
            report(
                reply.errorKey == u"Err_ServiceFailed" ? QStringLiteral("Err_UploadFailed") : reply.errorKey,
                reply.detail);
        Q_EMIT finished(reply.ok);
    });
}

void WebScoreCommands::chooseService()
{
    // The dialog lives on the stack, and the widgets parented to it are destroyed with it when
    // this method returns.
    QDialog dialog(m_parts.window);
    dialog.setObjectName(QStringLiteral("ServiceSetting"));
    // The window title is the menu item's text without its "...".
    dialog.setWindowTitle(text("ServiceSetting...").remove(QStringLiteral("...")));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text("Cfg_ServiceAddress"), &dialog);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(m_address, &dialog);
    edit->setObjectName(QStringLiteral("ServiceAddress"));
    edit->setPlaceholderText(QStringLiteral("https://"));
    edit->setMinimumWidth(420);
    label->setBuddy(edit);
    auto* error = new QLabel(&dialog);
    error->setObjectName(QStringLiteral("ServiceAddressError"));
    error->setStyleSheet(QStringLiteral("color: #b00020;"));
    error->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(text("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text("Cancel"));
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(error);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The connection has the dialog as its context, so it ends with the dialog and the captured
    // reference never outlives it.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, &dialog, edit, error] {
        // A refused address keeps the window open with the reason under the box.
        const QString key = parseServiceAddress(edit->text()).errorKey;
        if (!key.isEmpty()) {
            error->setText(m_parts.lang->GetLangText(key));
            error->show();
            edit->setFocus();
            return;
        }
        if (!setServiceAddress(edit->text())) {
            error->setText(m_parts.lang->GetLangText(QStringLiteral("Err_ServiceSave")));
            error->show();
            return;
        }
        dialog.accept();
    });
    edit->setFocus();
    // The dialog is destroyed on return, so the hook must be finished with it before it returns.
    if (windowOpened)
        windowOpened(dialog);
    else
        dialog.exec();
}

} // namespace tunola
