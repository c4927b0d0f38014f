#pragma once

#include <QLabel>

namespace tunola {

// Shows the note just before the inline editor's caret in the editor's own font (`labcur`); a
// double-click asks for it to be deleted.
class CaretSignLabel : public QLabel {
    Q_OBJECT
public:
    explicit CaretSignLabel(QWidget* parent = nullptr);

    // The unit to show and the family and size it is drawn in; an empty sign clears the label.
    void showSign(const QString& sign, const QString& family, double points);

Q_SIGNALS:
    void deleteRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

} // namespace tunola
