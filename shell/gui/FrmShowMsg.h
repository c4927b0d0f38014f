#pragma once

#include <QDialog>
#include <QUrl>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace tunola {

class Language;

// The program's message window: a caption, a body text and an optional check box, shown modally.
// Callers take both texts from language keys; the body may hold simple line and emphasis tags
// (<br>, <p>, <b>, <i>, <u>) written in the language file, and any other markup, in the language text
// or in file names and other values put into it, is shown as written, never interpreted.
class FrmShowMsg : public QDialog {
    Q_OBJECT
public:
    explicit FrmShowMsg(const Language& lang, QWidget* parent = nullptr);

    void setMessage(const QString& caption, const QString& body);

    // Shown ticked and enabled with `caption` when `shown`; otherwise unticked and disabled.
    void setCheckBox(bool shown, const QString& caption = QString());
    bool isChecked() const;

    // The web service's start page, opened by the "MoreFromServer" label; without one the label is hidden.
    void setServiceUrl(const QUrl& url);

    QString bodyHtml() const { return m_html; }

    // The page the body view shows for a body text: escaped, with the allowed tags and line breaks kept,
    // in traditional characters when `traditional` is set.
    static QString messageHtml(const QString& body, bool traditional);

private:
    const Language& m_lang;
    QTextBrowser* m_body;
    QCheckBox* m_check;
    QLabel* m_more;
    QPushButton* m_ok;
    QUrl m_serviceUrl;
    QString m_html;
};

// Shows the message window with the texts of two language keys; returns the state of the check box,
// which is offered (ticked, with the text of `checkKey`) when `checkKey` is not empty.
bool showMsgKeys(QWidget* parent, const Language& lang, const QString& captionKey, const QString& bodyKey,
    const QString& checkKey = QString());

} // namespace tunola
