#pragma once

// Re-captioning windows from the interface language. A control's caption as designed is its language
// key: the first time a window is translated, each caption is kept on its control (the property
// named by captionKeyProperty) and later translations start from that key, so a window can be
// translated again after the language changes.

#include <QDialog>
#include <QString>

class QListWidget;
class QObject;
class QWidget;

namespace tunola {

class Language;

inline constexpr char captionKeyProperty[] = "tunolaCaptionKey";
inline constexpr char tipKeyProperty[] = "tunolaTipKey";

// Gives a control (widget or action) its caption key and shows the key until it is translated.
void setCaptionKey(QObject* control, const QString& key);

// Gives a widget its tooltip key and shows the key until it is translated.
void setTipKey(QWidget* widget, const QString& key);

// Translates the tooltips of a window's widgets; a tooltip as designed is its key, kept like captions.
void ApplyTipsToForm(QWidget* window, const Language& lang);

// Translates a dialog window when it loads: its title, the caption of every control that has one and
// the tooltips (ApplyTipsToForm), and gives every control the interface font `systemFont` (unless empty).
// When the program folder has the skin picture skins/default/pic/formbg.gif it is drawn stretched over the
// window's background.
void ApplyLanguageToForm(
    QWidget* window, const Language& lang, const QString& systemFont, const QString& programFolder);

// Keeps the designed captions of the main window's labels, menu items, buttons, check boxes and option
// buttons as their keys; returns them in walking order, each followed by "#".
QString RememberCaptionKeys(QWidget* mainWindow);

// Translates the remembered captions of the main window again. A control whose key is
// `placeholderCaption` (the design caption of the document tab labels) keeps its text, and so does
// any control that was added after the keys were remembered.
void ReapplyMainCaptions(
    QWidget* mainWindow, const Language& lang, const QString& systemFont, const QString& placeholderCaption);

// The language selection window: one entry per installed language (its name.gif, or its name).
// Choosing an entry makes it the active language and closes the window with Accepted.
class FrmLanguage : public QDialog {
    Q_OBJECT
public:
    FrmLanguage(const Language& lang, const QString& programFolder, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // The language chosen, empty until one is.
    QString chosen() const { return m_chosen; }

private:
    void choose(const QString& name);

    QString m_programFolder;
    QListWidget* m_list;
    QString m_chosen;
};

// Shows the selection modally; true when a language was chosen (the caller then loads it).
bool ChooseLanguage(QWidget* parent, const Language& lang, const QString& programFolder);

} // namespace tunola
