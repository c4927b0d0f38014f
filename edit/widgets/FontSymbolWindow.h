#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The font symbol window ("SplSignSel"): the 94 printable characters of any font the program can
// draw, as a table of cells; clicking cells types them into the field at the bottom, "IntoDoc"
// puts the typed characters into the score as a text record, side by side or one below the other.
namespace tunola {

// The table of cells: character 33 + k of the font in cell k, drawn as large as the cell allows.
class FontSymbolGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 12;
    explicit FontSymbolGrid(QWidget* parent = nullptr);
    void setSymbolFont(const QString& family); // empty: no cells drawn
    const QString& symbolFont() const { return m_family; }
    int cellAt(QPoint p) const; // -1 outside the cells
    QRect cellRect(int k) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void cellClicked(int k);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override; // the tooltip of the cell under the pointer

private:
    QString m_family;
};

class FontSymbolWindow : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    // `fonts`: the installed fonts the program can draw; `canDraw` checks one again when chosen.
    FontSymbolWindow(const QStringList& fonts, std::function<bool(const QString&)> canDraw, Translate tr,
        QWidget* parent = nullptr);

    void retranslate();
    QString chosenFont() const { return m_grid->symbolFont(); }
    // Shows the cells of `family` (the lists follow); a font that cannot be drawn is refused.
    bool chooseFont(const QString& family);
    QString typed() const;
    bool vertical() const;
    void clickCell(int k); // as a click on cell k

    QComboBox* fontList() const { return m_fonts; }
    QComboBox* symbolFontList() const { return m_symbolFonts; }
    FontSymbolGrid* grid() const { return m_grid; }
    QLineEdit* textField() const { return m_text; }
    QRadioButton* verticalButton() const { return m_vertical; }
    QPushButton* intoDocButton() const { return m_intoDoc; }

    // A message for the user (a language key); a message box when not set.
    std::function<void(const QString& key)> message;

Q_SIGNALS:
    // "IntoDoc": the window closes once the score has taken the characters.
    void intoDocWanted(const QString& font, const QString& typed, bool vertical);

private:
    Translate m_tr;
    std::function<bool(const QString&)> m_canDraw;
    QComboBox* m_fonts;
    QComboBox* m_symbolFonts;
    FontSymbolGrid* m_grid;
    QLineEdit* m_text;
    QRadioButton* m_horizontal;
    QRadioButton* m_vertical;
    QPushButton* m_intoDoc;
    QPushButton* m_close;
    bool m_choosing = false;
};

} // namespace tunola
