#include "edit/GotoChooser.h"

#include <algorithm>

namespace tunola {

void GotoChooser::step(int by, int pageCount, int layerCount)
{
    // Clamped as they step, so that a step back from beyond the end shows the one before the last.
    m_page = std::clamp(m_page + by, 0, std::max(0, pageCount - 1));
    m_layer = std::clamp(m_layer + by, 0, std::max(0, layerCount - 1));
    m_shown = true;
}

QString GotoChooser::chosenName(const QStringList& pages, const QStringList& layers) const
{
    if (m_mode == Mode::Layer)
        return layers.value(m_layer);
    if (m_mode == Mode::Page)
        return pages.value(m_page);
    return {};
}

} // namespace tunola
