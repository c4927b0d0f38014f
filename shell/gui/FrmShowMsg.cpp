/*
 * Builds the modal message window and turns a language text into the HTML its body shows. The
 * constructor lays out the body view, an optional check box, a link label for a web service and an
 * OK button. setMessage sets the title and passes the body through messageHtml, keeping the result
 * for bodyHtml. showMsgKeys ties these steps together: it constructs the window, sets the texts
 * and the check box, runs it modally and reports the box's state.
 */
#include "shell/gui/FrmShowMsg.h"

#include "shell/core/Language.h"
#include "shell/core/Traditional.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tunola {

FrmShowMsg::FrmShowMsg(const Language& lang, QWidget* parent)
    : QDialog(parent)
    , m_lang(lang)
    , m_body(new QTextBrowser(this))
    , m_check(new QCheckBox(this))
    , m_more(new QLabel(this))
    , m_ok(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmshowmsg"));
    setModal(true);
    resize(400, 220);

    m_body->setObjectName(QStringLiteral("body"));
    m_body->setReadOnly(true);
    // The body is a message, not a page: a followed link would leave it, so any link closes the window.
    m_body->setOpenLinks(false);
    m_body->setOpenExternalLinks(false);
    // With both link flags off, the browser loads nothing itself, so a clicked link only emits
    // anchorClicked, which ends the dialog as Rejected, whereas OK ends it as Accepted.
    connect(m_body, &QTextBrowser::anchorClicked, this, &QDialog::reject);

    m_check->setObjectName(QStringLiteral("check"));
    setCheckBox(false);

    m_more->setObjectName(QStringLiteral("MoreFromServer"));
    m_more->setTextFormat(Qt::RichText);
    // The label shows rich text, so the language text is escaped before it goes between the anchor
    // tags. The href is only a marker; the handler below opens m_serviceUrl.
    m_more->setText(QStringLiteral("<a href=\"more\">")
        + m_lang.GetLangText(u"MoreFromServer").toHtmlEscaped() + QStringLiteral("</a>"));
    m_more->setVisible(false);
    connect(m_more, &QLabel::linkActivated, this, [this] {
        if (m_serviceUrl.isValid())
            QDesktopServices::openUrl(m_serviceUrl);
    });

    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setText(m_lang.GetLangText(u"OK"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_more);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_check);
    layout->addLayout(bottom);
}

void FrmShowMsg::setMessage(const QString& caption, const QString& body)
{
    setWindowTitle(caption);
    m_html = messageHtml(body, m_lang.isChineseBig5());
    m_body->setHtml(m_html);
}

void FrmShowMsg::setCheckBox(bool shown, const QString& caption)
{
    m_check->setChecked(shown);
    m_check->setEnabled(shown);
    // The caption is cleared when the box is not shown, so a disabled box carries no text from an
    // earlier call.
    m_check->setText(shown ? caption : QString());
}

bool FrmShowMsg::isChecked() const { return m_check->isChecked(); }

void FrmShowMsg::setServiceUrl(const QUrl& url)
{
    m_serviceUrl = url;
    m_more->setVisible(url.isValid());
}

QString FrmShowMsg::messageHtml(const QString& body, bool traditional)
{
    QString text = (traditional ? ToTraditional(body) : body).toHtmlEscaped();
    // Line and emphasis tags written in language files are kept; everything else stays escaped.
    static const QRegularExpression allowedTag(
        QStringLiteral("&lt;(/?(?:b|i|u|p)|br ?/?)&gt;"), QRegularExpression::CaseInsensitiveOption);
    // Only a bare tag name is restored: "&lt;b&gt;" becomes "<b>" and "&lt;br /&gt;" becomes "<br
    // />", but "&lt;b class=x&gt;" or "&lt;script&gt;" match nothing and stay escaped.
    text.replace(allowedTag, QStringLiteral("<\\1>"));
    // CRLF pairs are replaced before lone LFs; the other order would leave a carriage return in
    // front of each <br>.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    text.replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<style>TD {FONT-SIZE: 9pt; LINE-HEIGHT: 18px}</style><table><tr><td>") + text
        + QStringLiteral("</td></tr></table>");
}

bool showMsgKeys(QWidget* parent, const Language& lang, const QString& captionKey, const QString& bodyKey,
    const QString& checkKey)
{
    FrmShowMsg window(lang, parent);
    window.setMessage(lang.GetLangText(captionKey), lang.GetLangText(bodyKey));
    // An empty checkKey leaves the box unticked and disabled, so the user cannot tick it and the
    // call returns false.
    window.setCheckBox(!checkKey.isEmpty(), lang.GetLangText(checkKey));
    window.exec();
    return window.isChecked();
}

} // namespace tunola
