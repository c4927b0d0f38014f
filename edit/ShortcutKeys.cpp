/*
 * Keeps a table from key code to note-palette button, stored as button + 1 so that 0 means
 * unbound, and turns it into and out of the file's two-byte little-endian form. load and resetAll
 * clear the table first; bind takes only letters passed by bindable and buttons in the palette
 * range.
 */
#include "edit/ShortcutKeys.h"

#include <QString>

namespace tunola {

bool ShortcutKeys::bindable(int key)
{
    // Letters only: the digits and punctuation write notes and marks in note mode.
    static const QString letters = QStringLiteral("YUIOPASDFGHJKLZXCVBNM");
    return key >= 'A' && key <= 'Z' && letters.contains(QChar(key));
}

bool ShortcutKeys::load(const QByteArray& file)
{
    // Cleared before the size check, so a rejected file leaves an empty table.
    m_entries.fill(0);
    if (file.size() != kKeyCount * 2)
        return false;
    for (int i = 0; i < kKeyCount; ++i) {
        // Low byte first. Example: bytes 0x3A, 0x00 give 58, which is button 57 and is kept.
        const int16_t v = int16_t(uint8_t(file[2 * i]) | (uint8_t(file[2 * i + 1]) << 8));
        const int button = v - 1;
        if (button >= kFirstButton && button <= kLastButton)
            m_entries[i] = v;
    }
    return true;
}

QByteArray ShortcutKeys::save() const
{
    QByteArray out;
    out.reserve(kKeyCount * 2);
    for (int16_t v : m_entries) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

int ShortcutKeys::button(int key) const
{
    if (key < 0 || key >= kKeyCount || m_entries[key] <= 0)
        return -1;
    return m_entries[key] - 1;
}

QList<int> ShortcutKeys::keysOf(int button) const
{
    QList<int> out;
    for (int k = 0; k < kKeyCount; ++k)
        if (m_entries[k] == button + 1)
            out << k;
    return out;
}

bool ShortcutKeys::bind(int key, int button)
{
    if (!bindable(key) || button < kFirstButton || button > kLastButton)
        return false;
    // A key already bound is overwritten; other keys on the same button keep it.
    m_entries[key] = int16_t(button + 1);
    return true;
}

void ShortcutKeys::removeFirst(int button)
{
    const QList<int> keys = keysOf(button);
    if (!keys.isEmpty())
        m_entries[keys.front()] = 0;
}

void ShortcutKeys::resetAll()
{
    m_entries.fill(0);
    // Values are button + 1, as everywhere in the table.
    m_entries['A'] = 79 + 1;
    m_entries['S'] = 78 + 1;
    m_entries['X'] = 77 + 1;
    m_entries['D'] = 80 + 1;
}

} // namespace tunola
