#pragma once

#include <QString>
#include <QStringList>

// The page and layer chooser of the page view (`picGoto`): holding Shift chooses a page, holding
// Ctrl a layer; the arrow keys and the wheel step, releasing the key goes there. Both indices step
// together and outlive each use.
namespace tunola {

class GotoChooser {
public:
    enum class Mode { None, Page, Layer };

    // Shift (page) or Ctrl (layer) went down; any other key ends choosing.
    void start(Mode mode) { m_mode = mode; }
    void end()
    {
        m_mode = Mode::None;
        m_shown = false;
    }
    Mode mode() const { return m_mode; }
    bool active() const { return m_mode != Mode::None; }
    // Whether the panel is up (it shows after the first step).
    bool shown() const { return m_shown; }

    // Steps both indices and shows the panel; each index is kept within its list.
    void step(int by, int pageCount, int layerCount);
    int pageIndex() const { return m_page; }
    int layerIndex() const { return m_layer; }
    // The name the panel shows in large type: the chosen layer's or page's.
    QString chosenName(const QStringList& pages, const QStringList& layers) const;

private:
    Mode m_mode = Mode::None;
    bool m_shown = false;
    int m_page = 0;
    int m_layer = 0;
};

} // namespace tunola
