#pragma once

#include "edit/AlignCommands.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

// "AutoAlignSettings": the line width and the four distances of the automatic layout, in hundreds
// of twips, and whether only the current page is laid out. OK closes only when every field reads.
namespace tunola {

class AutoAlignDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString& key)>;

    AutoAlignDialog(const AutoAlignSettings& start, Translate tr, QWidget* parent = nullptr);

    // The confirmed settings (valid after accept()).
    const AutoAlignSettings& settings() const { return m_settings; }

    QLineEdit* widthField() const { return m_width; }
    QLineEdit* distanceField(int i) const { return m_distance[size_t(i)]; }
    QCheckBox* onlyCurPage() const { return m_only; }

    void accept() override;

private:
    Translate m_tr;
    AutoAlignSettings m_settings;
    QLineEdit* m_width;
    std::array<QLineEdit*, 4> m_distance {};
    QCheckBox* m_only;
    QLabel* m_error;
};

} // namespace tunola
