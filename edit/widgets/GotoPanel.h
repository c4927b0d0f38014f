#pragma once

#include <QWidget>

// The chooser panel `picGoto`, shown centred over the page area while Shift or Ctrl is held and the
// arrows or the wheel step: "Msg_Goto" small at the top left, the chosen page or layer large.
namespace tunola {

class GotoPanel : public QWidget {
    Q_OBJECT
public:
    explicit GotoPanel(QWidget* parent = nullptr);
    void setTexts(const QString& caption, const QString& chosen);
    QString chosen() const { return m_chosen; }
    // Centres the panel over `area` (in the parent's coordinates) and shows it.
    void showCentred(const QRect& area);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_caption;
    QString m_chosen;
};

} // namespace tunola
