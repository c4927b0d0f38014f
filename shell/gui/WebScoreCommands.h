#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QAction;
class QDialog;
class QKeySequence;
class QMenu;
class QWidget;

// Scores on the web: the score service's address (a setting, empty until the user gives one), the
// score list page and the upload, and the downloads that "FSLFM://" links ask for. Pages open in
// the system's browser; a downloaded score opens as a new untitled document through the score text
// import, after ServiceClient and the checks of ScoreService have let it through.
namespace tunola {

class Document;
class DocumentUi;
class Language;
class ServiceClient;

struct WebScoreParts {
    QWidget* window = nullptr;
    Language* lang = nullptr;
    DocumentUi* ui = nullptr;
    QString configFolder; // where the address is kept
    std::function<QAction*(const QString& key, std::function<void()> run, const QKeySequence& keys)>
        makeAction;
    // Opens a checked score text as a new untitled document; false when the import refused it (it
    // has said why).
    std::function<bool(const QByteArray& scoreText)> openScore;
    // The current document, or null.
    std::function<Document*()> currentDocument;
    // A short line in the status bar (empty clears it).
    std::function<void(const QString& text)> showStatus;
};

class WebScoreCommands : public QObject {
    Q_OBJECT
public:
    explicit WebScoreCommands(WebScoreParts parts, QObject* parent = nullptr);

    // The "WebScores" submenu (score list, upload) and the address setting.
    void addFileItems(QMenu* file);
    void addOptionItems(QMenu* option);
    void retranslate();

    const QUrl& service() const;
    // Keeps the address (already checked) and updates the commands.
    bool setServiceAddress(const QString& text);

    // The commands.
    void openLink(const QString& address); // the text after "FSLFM://"
    void showScoreList();
    void upload();
    void chooseService();

    ServiceClient& client() { return *m_client; }
    // When set, the address window is handed here instead of being shown modally (tests).
    std::function<void(QDialog&)> windowOpened;
    // When set, pages go here instead of to the system's browser (tests).
    std::function<void(const QUrl&)> openBrowser;

Q_SIGNALS:
    // A download or an upload has ended (opened, or refused with its message shown).
    void finished(bool ok);

private:
    void refreshActions();
    QString text(const char* key) const;
    void report(const QString& errorKey, const QString& detail);

    WebScoreParts m_parts;
    ServiceClient* m_client;
    QString m_address;
    QMenu* m_menu = nullptr;
    QAction* m_list = nullptr;
    QAction* m_upload = nullptr;
};

// The property of an action that holds the language key of why it is disabled, for its tooltip.
inline constexpr char disabledReasonProperty[] = "disabledReasonKey";

} // namespace tunola
