#pragma once

#include "edit/SpacingSettings.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;

// "SpacingSetting": the extra space below each voice of a notation line (several gaps can be
// chosen and set together), the bracket shape and, for notation lines, the bracket use.
namespace tunola {

class SpacingDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;

    SpacingDialog(const SpacingForm& start, Translate tr, QWidget* parent = nullptr);

    // The form as the controls stand.
    SpacingForm form() const { return m_form; }

    QListWidget* gaps() const { return m_list; }
    QLineEdit* spacing() const { return m_spacing; }
    QComboBox* braceStyle() const { return m_style; }
    QComboBox* braceType() const { return m_type; }

private:
    void showValue();
    void valueTyped(const QString& text);

    Translate m_tr;
    SpacingForm m_form;
    QListWidget* m_list;
    QLineEdit* m_spacing;
    QComboBox* m_style;
    QComboBox* m_type;
    bool m_filling = false;
};

} // namespace tunola
