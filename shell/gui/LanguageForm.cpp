/*
 * Translates windows by treating each control's designed caption or tooltip as a language key,
 * kept in a dynamic property, and provides the language selection dialog. captionOf and setCaption
 * read and write the caption of each supported control kind. captionKeyOf stores the key the first
 * time a control is seen, so ApplyLanguageToForm, ApplyTipsToForm and ReapplyMainCaptions all
 * start from the same key on every pass. RememberCaptionKeys must run before the main window is
 * translated, since the first caption read is the one kept. FrmLanguage lists the installed
 * languages and makes the clicked one active through chooseLanguageFolder.
 */
#include "shell/gui/LanguageForm.h"

#include "shell/core/Language.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <optional>

namespace tunola {

namespace {

    // The object name of the background painter, used to find an existing one so that a window
    // never gets two.
    const char backgroundPainterName[] = "tunolaFormBackground";

    // Draws the skin picture stretched over a window's background before its children paint.
    class FormBackground : public QObject {
    public:
        FormBackground(QWidget* window, const QPixmap& picture)
            : QObject(window)
            , m_picture(picture)
        {
            setObjectName(QLatin1String(backgroundPainterName));
            window->installEventFilter(this);
            window->update();
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                auto* window = static_cast<QWidget*>(watched);
                QPainter painter(window);
                painter.drawPixmap(window->rect(), m_picture);
            }
            // Returning false lets the paint event go on to the window itself, so its own painting
            // lands on top of the picture drawn here.
            return false;
        }

    private:
        QPixmap m_picture;
    };

    // The caption of a control, or nothing for a control that has none.
    std::optional<QString> captionOf(QObject* control)
    {
        if (auto* action = qobject_cast<QAction*>(control))
            return action->isSeparator() ? std::nullopt : std::optional(action->text());
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->text();
        // Rich-text labels, such as a link label, are skipped, so their markup is never used as a
        // key or overwritten by plain text.
        if (auto* label = qobject_cast<QLabel*>(control))
            return label->textFormat() == Qt::RichText ? std::nullopt : std::optional(label->text());
        if (auto* group = qobject_cast<QGroupBox*>(control))
            return group->title();
        if (auto* dock = qobject_cast<QDockWidget*>(control))
            return dock->windowTitle();
        return std::nullopt;
    }

    void setCaption(QObject* control, const QString& text)
    {
        if (auto* action = qobject_cast<QAction*>(control))
            action->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            group->setTitle(text);
        else if (auto* dock = qobject_cast<QDockWidget*>(control))
            dock->setWindowTitle(text);
    }

    void setFontFamily(QObject* control, const QString& family)
    {
        // An empty family leaves every font unchanged.
        if (family.isEmpty())
            return;
        if (auto* widget = qobject_cast<QWidget*>(control)) {
            QFont font = widget->font();
            font.setFamily(family);
            widget->setFont(font);
        } else if (auto* action = qobject_cast<QAction*>(control)) {
            QFont font = action->font();
            font.setFamily(family);
            action->setFont(font);
        }
    }

    // The key of a control: the one kept earlier, else its caption as designed (which is then kept).
    QString captionKeyOf(QObject* control, const QString& caption)
    {
        const QVariant kept = control->property(captionKeyProperty);
        // Once a key is kept it wins over the current caption, which after a translation is
        // language text, not a key.
        if (kept.isValid())
            return kept.toString();
        control->setProperty(captionKeyProperty, caption);
        return caption;
    }

    // The window's controls in creation order, depth first: widgets and the actions of its menus.
    QList<QObject*> controlsOf(QWidget* window) { return window->findChildren<QObject*>(); }

    bool isMainWindowControl(QObject* control)
    {
        // Command buttons, check boxes and option buttons are all abstract buttons.
        return qobject_cast<QLabel*>(control) || qobject_cast<QAction*>(control)
            || qobject_cast<QAbstractButton*>(control);
    }

} // namespace

void setCaptionKey(QObject* control, const QString& key)
{
    // The key shown now is replaced by its text on the next ApplyLanguageToForm or
    // ReapplyMainCaptions pass.
    control->setProperty(captionKeyProperty, key);
    setCaption(control, key);
}

void setTipKey(QWidget* widget, const QString& key)
{
    widget->setProperty(tipKeyProperty, key);
    widget->setToolTip(key);
}

void ApplyTipsToForm(QWidget* window, const Language& lang)
{
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        QVariant kept = widget->property(tipKeyProperty);
        // Widgets with neither a kept key nor a tooltip are skipped. Otherwise the first tooltip
        // met becomes the key, so translating twice still looks up the original key.
        if (!kept.isValid()) {
            if (widget->toolTip().isEmpty())
                continue;
            kept = widget->toolTip();
            widget->setProperty(tipKeyProperty, kept);
        }
        const QString key = kept.toString();
        if (!key.isEmpty())
            widget->setToolTip(lang.GetLangText(key));
    }
}

void ApplyLanguageToForm(
    QWidget* window, const Language& lang, const QString& systemFont, const QString& programFolder)
{
    // The window title is keyed like any control caption, so a window translated again looks up
    // the same key.
    const QString titleKey = captionKeyOf(window, window->windowTitle());
    window->setWindowTitle(lang.GetLangText(titleKey));

    const QString background = QDir(programFolder).filePath(QStringLiteral("skins/default/pic/formbg.gif"));
    // The picture is added only when a program folder is given, the file exists and loads, and the
    // window has no painter yet as a direct child. Calling this twice therefore adds no second
    // filter.
    if (!programFolder.isEmpty() && QFileInfo(background).isFile()
        && !window->findChild<QObject*>(QLatin1String(backgroundPainterName), Qt::FindDirectChildrenOnly)) {
        const QPixmap picture(background);
        if (!picture.isNull())
            new FormBackground(window, picture);
    }

    for (QObject* control : controlsOf(window)) {
        setFontFamily(control, systemFont);
        // Controls without a caption are passed over; the walk goes on.
        const std::optional<QString> caption = captionOf(control);
        if (!caption)
            continue;
        const QString key = captionKeyOf(control, *caption);
        if (key.isEmpty())
            continue;
        const QString text = lang.GetLangText(key);
        // An empty translation keeps whatever caption the control shows, so a missing key does not
        // blank it.
        if (!text.isEmpty())
            setCaption(control, text);
    }
    ApplyTipsToForm(window, lang);
}

QString RememberCaptionKeys(QWidget* mainWindow)
{
    QString remembered;
    for (QObject* control : controlsOf(mainWindow)) {
        if (!isMainWindowControl(control))
            continue;
        const std::optional<QString> caption = captionOf(control);
        if (!caption || caption->isEmpty())
            continue;
        // For captions "File", "Edit" and "Help" the result is "File#Edit#Help#". Controls with an
        // empty caption or none add nothing.
        remembered += captionKeyOf(control, *caption);
        remembered += u'#';
    }
    return remembered;
}

void ReapplyMainCaptions(
    QWidget* mainWindow, const Language& lang, const QString& systemFont, const QString& placeholderCaption)
{
    for (QObject* control : controlsOf(mainWindow)) {
        if (!isMainWindowControl(control))
            continue;
        setFontFamily(control, systemFont);
        const QVariant kept = control->property(captionKeyProperty);
        // Only controls already given a key are touched, so controls created after
        // RememberCaptionKeys keep their text.
        if (!kept.isValid() || !captionOf(control))
            continue;
        const QString key = kept.toString();
        // The document tab labels show document names, never their design caption.
        if (key.isEmpty() || key == placeholderCaption)
            continue;
        const QString text = lang.GetLangText(key);
        // A translation equal to the placeholder is not applied either.
        if (!text.isEmpty() && text != placeholderCaption)
            setCaption(control, text);
    }
}

FrmLanguage::FrmLanguage(const Language& lang, const QString& programFolder, QWidget* parent)
    : QDialog(parent)
    , m_programFolder(programFolder)
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmLanguage"));
    setWindowTitle(lang.GetLangText(u"Language").remove(u'&'));
    setModal(true);
    m_list->setObjectName(QStringLiteral("languages"));
    m_list->setIconSize(QSize(120, 30));
    for (const InstalledLanguage& language : installedLanguages(programFolder)) {
        auto* item = new QListWidgetItem(m_list);
        // A language without a picture, or whose picture fails to load, is shown by its name. The
        // name always goes to the tooltip and to the item data that choose receives.
        const QPixmap picture = language.picture.isEmpty() ? QPixmap() : QPixmap(language.picture);
        if (picture.isNull())
            item->setText(language.name);
        else
            item->setIcon(QIcon(picture));
        item->setToolTip(language.name);
        item->setData(Qt::UserRole, language.name);
    }
    connect(m_list, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toString()); });
    connect(m_list, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { choose(item->data(Qt::UserRole).toString()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(300, 240);
}

void FrmLanguage::choose(const QString& name)
{
    // If the folder cannot be made active, the window stays open and m_chosen keeps its earlier
    // value.
    if (!chooseLanguageFolder(m_programFolder, name))
        return;
    m_chosen = name;
    accept();
}

bool ChooseLanguage(QWidget* parent, const Language& lang, const QString& programFolder)
{
    FrmLanguage window(lang, programFolder, parent);
    return window.exec() == QDialog::Accepted && !window.chosen().isEmpty();
}

} // namespace tunola
