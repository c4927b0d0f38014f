#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QListWidget;
class QMainWindow;
class QPrinter;
class QWidget;

// The File menu's "Print..." and "Preview...": the print window on the current document and the
// clean page view. The main window makes one and wires its menu items to it.
namespace tunola {

class CleanView;
class DocumentSet;
class DocumentUi;
class FrmPrint;
class Language;
class PageViewer;

struct PrintCommandParts {
    QMainWindow* window = nullptr;
    DocumentSet* documents = nullptr;
    PageViewer* view = nullptr;
    QListWidget* pageList = nullptr;
    QWidget* tabs = nullptr;
    DocumentUi* ui = nullptr;
    const Language* lang = nullptr;
    QString workFolder; // private: temporary files of printing
    QString programFolder;
    QString interfaceFont;
    // Where the printer chosen last is remembered between runs ("printer.cfg"); none when empty.
    QString configFolder;
};

class PrintCommands : public QObject {
    Q_OBJECT
public:
    PrintCommands(PrintCommandParts parts, QObject* parent = nullptr);
    ~PrintCommands() override;

    // "Print...": ends the inline edit (a refusal stops here), then opens the print window on the
    // current document; without a printer the message window says so and no window opens.
    void print();
    // "Preview...": the clean page view.
    void preview();

    CleanView* cleanView() const { return m_clean; }
    // The printer the windows use; made from the system's default printer on first use.
    QPrinter* printer() const { return m_printer.get(); }
    // When set, called with the print window instead of showing it modally (tests drive it).
    std::function<void(FrmPrint&)> windowOpened;

private:
    QString rememberedPrinter() const;
    void rememberPrinter(const QString& name) const;

    PrintCommandParts m_parts;
    std::unique_ptr<QPrinter> m_printer;
    CleanView* m_clean;
};

} // namespace tunola
