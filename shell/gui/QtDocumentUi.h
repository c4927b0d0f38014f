#pragma once

#include "store/DocumentUi.h"

#include <QPointer>

class QWidget;

namespace tunola {

class Language;

// The document commands' questions and dialogs as the desktop shows them: the message window,
// message boxes and the system's file dialogs.
class QtDocumentUi : public DocumentUi {
public:
    QtDocumentUi(const Language& lang, QWidget* parent);

    QString GetLangText(const QString& key) const override;
    void showMessage(const QString& captionKey, const QString& textKey) override;
    void showFailure(const QString& captionKey, const QString& textKey, const QString& reason) override;
    Answer ask(const QString& caption, const QString& text, bool withCancel) override;
    std::optional<QString> chooseOpenFile(const QString& title, const QString& filter) override;
    SaveDialogResult chooseSaveFile(const SaveDialogRequest& request) override;
    void showBusy(const QString& key) override;

    // "Name(*.a,*.b)|*.a;*.b|..." as Qt's filter list: "Name (*.a *.b)" per pair.
    static QStringList qtFilters(const QString& filter);

private:
    const Language& m_lang;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_busy;
};

} // namespace tunola

namespace tunola {

// A text for a key that the shipped languages may not define yet: the language's text when it has
// the key, else the built-in English or Chinese text (by the language's "SysLang").
QString textOr(const Language& lang, const QString& key, const char* english, const char* chinese);

} // namespace tunola
