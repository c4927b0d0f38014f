/*
 * Builds the About dialog as one rich-text label. The label holds the name, version and
 * description, then tables of fonts and libraries with their licences, and a link to the font
 * licence file when the program folder has one. Every language text is HTML-escaped before it goes
 * into the markup. plainText reads that markup back as plain text.
 */
#include "shell/gui/AboutBox.h"

#include "shell/core/Language.h"
#include "shell/gui/QtDocumentUi.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace tunola {

namespace {

    struct Credit {
        const char* name;
        const char* licence;
    };

    // What the editor links and ships. The names and licence names are proper names: they are
    // not translated.
    constexpr Credit kLibraries[] = {
        { "Qt 6", "GNU LGPL 3.0" },
        { "SQLite", "Public domain" },
        { "FluidSynth", "GNU LGPL 2.1 or later" },
        { "RtMidi", "MIT licence (RtMidi)" },
        { "GIFLIB", "MIT licence" },
    };
    constexpr Credit kFonts[] = {
        { "LFMFont, LFNF_Arial, LFNum, LFWX, LFSS2, LFSS3, LFss, LFss_A", "SIL Open Font License 1.1" },
        { "Noto Music (outlines in the notation fonts)", "SIL Open Font License 1.1" },
        { "DejaVu (outlines in the notation fonts)", "Bitstream Vera licence, DejaVu changes public domain" },
    };

    // Writes one table row per credit, with both cells escaped and the licence cell indented 14
    // px; a count of zero gives an empty string.
    QString creditRows(const Credit* credits, std::size_t count)
    {
        QString rows;
        for (std::size_t i = 0; i < count; ++i)
            rows += QStringLiteral("<tr><td>%1</td><td style=\"padding-left:14px\">%2</td></tr>")
                        .arg(QString::fromUtf8(credits[i].name).toHtmlEscaped(),
                            QString::fromUtf8(credits[i].licence).toHtmlEscaped());
        return rows;
    }

} // namespace

AboutBox::AboutBox(const Language& lang, const QString& programFolder, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    const QString name = lang.GetLangText("TUNOLA");
    // Any "..." in the menu text is removed, so the window title reads as a name.
    setWindowTitle(lang.GetLangText("AboutTunola").remove(QStringLiteral("...")));

    QString html = QStringLiteral("<h2>%1</h2><p>%2%3</p><p>%4</p>")
                       .arg(name.toHtmlEscaped(), lang.GetLangText("Ver").toHtmlEscaped(),
                           QStringLiteral(TUNOLA_VERSION), lang.GetLangText("AboutWhat").toHtmlEscaped());
    html += QStringLiteral("<h4>%1</h4><table>%2</table>")
                .arg(lang.GetLangText("AboutFonts").toHtmlEscaped(), creditRows(kFonts, std::size(kFonts)));
    html += QStringLiteral("<h4>%1</h4><table>%2</table>")
                .arg(lang.GetLangText("AboutLibraries").toHtmlEscaped(),
                    creditRows(kLibraries, std::size(kLibraries)));
    const QString licence = QDir(programFolder).filePath(QStringLiteral("Fonts/LICENSE"));
    // The link is added only when the file exists, so the dialog never shows a link to a missing
    // file.
    if (QFileInfo::exists(licence))
        html += QStringLiteral("<p><a href=\"%1\">%2</a></p>")
                    .arg(QUrl::fromLocalFile(licence).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                        lang.GetLangText("AboutFontLicence").toHtmlEscaped());

    m_body = new QLabel(html, this);
    m_body->setTextFormat(Qt::RichText);
    // With open-external-links on, a click hands the link to the desktop's default handler.
    // TextBrowserInteraction lets the link be followed by mouse or keyboard and the text be
    // selected.
    m_body->setOpenExternalLinks(true);
    m_body->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_body->setWordWrap(true);
    m_body->setMinimumWidth(460);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(lang.GetLangText("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->addWidget(m_body);
    layout->addWidget(buttons);
}

QString AboutBox::plainText() const
{
    // The label's current markup is parsed again, so tags disappear and entities return as
    // characters: "&amp;" comes back as "&".
    QTextDocument doc;
    doc.setHtml(m_body->text());
    return doc.toPlainText();
}

} // namespace tunola
