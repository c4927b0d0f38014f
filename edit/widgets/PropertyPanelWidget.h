#pragma once

#include "edit/EditContext.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The "Position and Size" panel beside the page: the selected record's box in pixels, its angle,
// the font box with the "Word"/"Note" choice, size, colour, bold and italic, the checks of
// pictures and notation lines, and "Change". It shows what the editing context holds and reports
// what the user does; the window turns that into commands.
namespace tunola {

class PropertyPanelWidget : public QWidget {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;
    explicit PropertyPanelWidget(QWidget* parent = nullptr);

    void setTranslate(Translate tr);
    void retranslate();

    // Fills the boxes and checks from the panel model.
    void showPanel(const PropertyPanel& p);
    // The boxes and checks into the panel model (font fields are sent as they change).
    void readPanel(PropertyPanel& p) const;
    void clearBoxes();

    void setMode(TextMode mode);
    TextMode mode() const;
    // The font box's entries and the one shown (added when not listed, as a font in use may be).
    void setFontEntries(const QStringList& entries, const QString& shown);
    void showFont(const QString& family, double size, bool bold, bool italic);
    QString fontShown() const;
    void setColour(int32_t bgr);
    int32_t colour() const { return m_colour; }
    // The box the "LockW-H-R" check keeps the proportions of (width and height, twips).
    void setProportions(double width, double height);
    // A link record's address (empty hides the button).
    void setLink(const QUrl& url);

    QLineEdit* xBox() const { return m_x; }
    QLineEdit* yBox() const { return m_y; }
    QLineEdit* wBox() const { return m_w; }
    QLineEdit* hBox() const { return m_h; }
    QLineEdit* angleBox() const { return m_angle; }
    QComboBox* fontBox() const { return m_font; }
    QComboBox* sizeBox() const { return m_size; }
    QRadioButton* wordButton() const { return m_word; }
    QRadioButton* noteButton() const { return m_note; }
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* italicButton() const { return m_italic; }
    QCheckBox* lockCheck() const { return m_lock; }
    QCheckBox* alignCheck() const { return m_align; }
    QCheckBox* barEquCheck() const { return m_barEqu; }
    QCheckBox* soundingCheck() const { return m_sounding; }
    QCheckBox* barCountCheck() const { return m_barCount; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* linkButton() const { return m_link; }

Q_SIGNALS:
    void changeRequested(); // "Change"
    void modeChosen(TextMode mode);
    void fontChosen(const QString& family);
    void fontSizeChosen(double points);
    void boldChosen(bool on);
    void italicChosen(bool on);
    void colourRequested(); // the swatch was clicked
    void openLinkRequested();

private:
    void keepProportions(bool fromWidth);

    Translate m_tr;
    QLineEdit *m_x, *m_y, *m_w, *m_h, *m_angle;
    QComboBox* m_font;
    QComboBox* m_size;
    QRadioButton *m_word, *m_note;
    QToolButton *m_bold, *m_italic, *m_swatch;
    QCheckBox *m_lock, *m_align, *m_barEqu, *m_barCount, *m_sounding;
    QString m_thirdCaption = QStringLiteral("Cap_BarEquSpilt");
    QPushButton* m_change;
    QPushButton* m_link;
    QLabel *m_labelX, *m_labelY, *m_labelW, *m_labelH, *m_labelAngle, *m_labelSize, *m_labelColour;
    int32_t m_colour = 0;
    double m_propW = 0, m_propH = 0;
    QUrl m_linkUrl;
    bool m_filling = false;
};

} // namespace tunola
