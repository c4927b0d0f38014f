#pragma once

#include <QString>

// `SetMousePointer`: the pointer of the page view shows the tool. The request is a word ("default",
// "edit", "select", "back"), an icon file name of the pointer folder ("move.ico", "rotate.ico", …),
// or a pointer number followed by ",tmp" for a temporary pointer (the size pointers over the
// handles). A temporary pointer or an icon remembers what was there, and "back" brings it back.
namespace tunola {

class MousePointer {
public:
    // Pointer kinds are Qt::CursorShape numbers; kCustom shows the icon file `icon()`.
    static constexpr int kCustom = 24; // Qt::BitmapCursor

    void set(const QString& request);

    int kind() const { return m_kind; }
    // The current request (an icon name, or empty for the plain pointers).
    const QString& request() const { return m_request; }
    // The icon file to show while kind() is kCustom: the first comma field of the request.
    QString icon() const { return m_request.section(u',', 0, 0); }
    bool temporary() const { return m_request.contains(QLatin1String(",tmp")) || m_temporaryNumber; }

private:
    int m_kind = 0; // Qt::ArrowCursor
    QString m_request;
    int m_rememberedKind = 0;
    QString m_rememberedIcon;
    bool m_temporaryNumber = false;
};

} // namespace tunola
