#pragma once

#include <QIcon>

// The tool bar's pictures: one set drawn for the program in one line style (a dark outline, a pale
// fill, one blue accent), at 1×, 2× and 3× so that they stay sharp at every scaling.
namespace tunola {

enum class ToolIcon {
    New,
    Open,
    Save,
    Print,
    Properties,
    Refresh,
    Preview,
    Tone,
    Undo,
    Redo,
    Delete,
    FinishEdit,
    Play,
    ToolBox,
    AutoAlign,
    Picture,
    Copy,
    Paste,
    Palette,
    ScoreList,
    Upload,
    // The pointer tools and the mouse tool window.
    PointerSelect,
    PointerText,
    PointerPan,
    PointerZoom,
    ZoomIn,
    ZoomOut,
    ZoomFit,
    ZoomActual,
    Close,
};

QIcon toolBarIcon(ToolIcon kind);

} // namespace tunola
