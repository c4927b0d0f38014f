#pragma once

#include <QString>
#include <optional>

// Everything the document commands ask of the user, behind one interface: the main window
// implements it with message boxes and file dialogs, the tests with scripted answers.
namespace tunola {

enum class Answer { Yes, No, Cancel };

struct SaveDialogRequest {
    QString title; // caption text
    QString filter; // "Name(*.ext)|*.ext|..." pairs
    QString defaultExtension; // "*.lfx"
    int filterIndex = 1; // 1-based, as proposed
    QString proposedName;
};

struct SaveDialogResult {
    QString path; // empty: nothing chosen
    int filterIndex = 1; // 1-based index of the filter chosen
};

class DocumentUi {
public:
    virtual ~DocumentUi() = default;

    // The interface text of a language key.
    virtual QString GetLangText(const QString& key) const = 0;

    // The program's message window: caption and body are language keys.
    virtual void showMessage(const QString& captionKey, const QString& textKey) = 0;
    // The message window for a failure whose text (a key) has "[V]" for the reason found, a line
    // that is not a language text (a system error, a file name).
    virtual void showFailure(const QString& captionKey, const QString& textKey, const QString& reason)
    {
        showMessage(captionKey, textKey);
    }

    // A warning question with Yes/No (and Cancel when `withCancel`); the texts are ready to show.
    virtual Answer ask(const QString& caption, const QString& text, bool withCancel) = 0;

    // Open dialog; nullopt when cancelled. `filter` is in "Name|*.a;*.b" form.
    virtual std::optional<QString> chooseOpenFile(const QString& title, const QString& filter) = 0;

    // Save dialog.
    virtual SaveDialogResult chooseSaveFile(const SaveDialogRequest& request) = 0;

    // The busy message around long operations (a language key); empty hides it.
    virtual void showBusy(const QString& key) { }
};

} // namespace tunola
