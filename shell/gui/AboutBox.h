#pragma once

#include <QDialog>

class QLabel;

namespace tunola {

class Language;

// Help > About: the program's name and version, and whose work it is built on — the notation
// fonts and the libraries — each with its licence.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const Language& lang, const QString& programFolder, QWidget* parent = nullptr);

    // The text shown (for tests): plain text, without markup.
    QString plainText() const;

private:
    QLabel* m_body = nullptr;
};

} // namespace tunola
