#pragma once

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>

namespace tunola {

// Shortcut keys of the note palette: one entry per virtual-key code 0..400 naming the palette
// button it presses. Stored in "keys.cfg" as 16-bit little-endian numbers in key-code order, each
// the button number + 1 (0 or -1 for none).
class ShortcutKeys {
public:
    static constexpr int kKeyCount = 401;
    // Palette buttons that can be bound: the note palette's.
    static constexpr int kFirstButton = 53;
    static constexpr int kLastButton = 80;

    // Reads the file's bytes. A file of the wrong size is ignored as a whole (the table starts
    // empty); entries naming no note-palette button are ignored one by one. False when ignored.
    bool load(const QByteArray& file);
    QByteArray save() const;

    // The button a key presses, or -1.
    int button(int key) const;
    // The keys bound to a button, lowest first.
    QList<int> keysOf(int button) const;
    // Binds `key` (a letter of "YUIOPASDFGHJKLZXCVBNM") to `button`; false for any other key.
    bool bind(int key, int button);
    // Removes the first key bound to `button`.
    void removeFirst(int button);
    // Clears the table and binds the four value and pitch keys: A shortens, D lengthens, S raises
    // and X lowers the note before the caret.
    void resetAll();

    // Keys a button can be given.
    static bool bindable(int key);

private:
    std::array<int16_t, kKeyCount> m_entries {};
};

} // namespace tunola
