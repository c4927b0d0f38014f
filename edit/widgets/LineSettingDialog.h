#pragma once

#include "edit/LineSettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QPlainTextEdit;
class QTreeWidget;

// "LineSetting": the voices of a notation line in a list (several rows can be chosen at once) and
// below it the controls of the chosen voices: font size, line title, bar lines apart, shown as
// numbered notation, staff or vertical numbered notation. A change applies to every chosen row.
namespace tunola {

class LineSettingDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;

    LineSettingDialog(
        LineSettingsModel model, const QString& interfaceFont, Translate tr, QWidget* parent = nullptr);

    const LineSettingsModel& model() const { return m_model; }

    QTreeWidget* voices() const { return m_list; }
    QComboBox* fontSize() const { return m_fontSize; }
    QCheckBox* breakBarLine() const { return m_break; }
    QComboBox* display() const { return m_display; }
    QComboBox* clef() const { return m_clef; }

private:
    QList<int> chosenRows() const;
    void showRow();
    void refreshRows();
    void titleChanged(const std::function<void(LineTitle&)>& change);

    LineSettingsModel m_model;
    QString m_interfaceFont;
    Translate m_tr;
    QTreeWidget* m_list;
    QComboBox* m_fontSize;
    QCheckBox* m_showTitle;
    QFontComboBox* m_titleFont;
    QComboBox* m_titleSize;
    QPlainTextEdit* m_titleText;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_break;
    QComboBox* m_display;
    QComboBox* m_clef;
    bool m_filling = false;
};

} // namespace tunola
