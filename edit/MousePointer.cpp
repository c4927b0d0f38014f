/*
 * Keeps the page view's pointer state: a kind and an optional icon request, plus one remembered
 * kind and icon that "back" restores. Numeric requests set a temporary kind, the words pick fixed
 * Qt shapes, and anything else is treated as an icon file.
 */
#include "edit/MousePointer.h"

#include <qnamespace.h>

namespace tunola {

void MousePointer::set(const QString& request)
{
    const QString word = request.trimmed().toLower();
    bool isNumber = false;
    // Only the first comma field is parsed, so "12,tmp" gives kind 12; m_request and
    // m_rememberedIcon stay as they were.
    const int number = request.section(u',', 0, 0).trimmed().toInt(&isNumber);
    if (isNumber) {
        if (number != m_kind) {
            m_rememberedKind = m_kind;
            m_kind = number;
        }
        m_temporaryNumber = true;
        return;
    }
    m_temporaryNumber = false;
    if (word == QLatin1String("default") || word == QLatin1String("edit")
        || word == QLatin1String("select")) {
        const int kind = word == QLatin1String("default") ? Qt::ArrowCursor
            : word == QLatin1String("edit")               ? Qt::IBeamCursor
                                                          : Qt::CrossCursor;
        if (kind != m_kind) {
            m_rememberedKind = m_kind;
            m_kind = kind;
            m_request.clear();
        }
        return;
    }
    if (word == QLatin1String("back")) {
        m_kind = m_rememberedKind;
        m_request = m_rememberedIcon;
        if (m_request.isEmpty() && m_kind == kCustom)
            m_kind = Qt::ArrowCursor;
        return;
    }
    // An icon file of the pointer folder.
    if (m_kind == kCustom && request == m_rememberedIcon)
        return;
    // A temporary icon request does not overwrite what was remembered, so "back" skips over it to
    // the pointer from before.
    if (!m_request.contains(QLatin1String(",tmp"))) {
        m_rememberedKind = m_kind;
        m_rememberedIcon = m_request;
    }
    m_kind = kCustom;
    m_request = request;
}

} // namespace tunola
