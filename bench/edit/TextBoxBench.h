#pragma once

#include "edit/widgets/LFTextBox.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QStringList>

// What the text box benchmarks share: an offscreen application with the program's fonts, the line
// they type into, and a key sent the way the window system sends it.
namespace tunola::bench {

inline QApplication& textBoxApplication()
{
    static int argc = 1;
    static char name[] = "textbox_bench";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the benchmark library's own statics outlive main.
    static QApplication* app = new QApplication(argc, argv);
    static const bool fonts = [] {
        const QDir dir(tunola::test::binPath(u"/Fonts"));
        for (const QString& f : dir.entryList({ QStringLiteral("*.ttf") }, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(f));
        return true;
    }();
    Q_UNUSED(fonts);
    return *app;
}

// Four voices of sixteen bars each, as a full line of a choir score: underlines, dots, slurs and
// a chord in every bar.
inline QString fourVoiceLine()
{
    const QString bars[4] = {
        QStringLiteral("z1z2 Z3 V4 z5z6 /"),
        QStringLiteral("x1x2x3x4 5; z6 8z1 /"),
        QStringLiteral("q135w 0 v5 z6z7 /"),
        QStringLiteral("1 : *5 z3Zz4 V5 /"),
    };
    QStringList voices;
    for (const QString& bar : bars)
        voices << bar.repeated(16);
    return voices.join(QStringLiteral("\r\n"));
}

inline void sendKey(LFTextBox& box, int k, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QCoreApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QCoreApplication::sendEvent(&box, &release);
}

} // namespace tunola::bench
