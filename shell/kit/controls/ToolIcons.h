#pragma once
#include <span>
#include <utility>

#include "platform/gfx/Image.h"

// The pictures of the program's tool-bar buttons: one 16 x 16 glyph per kind of command, drawn
// here in a dark outline with a coloured accent on a transparent ground, so that every bar shows
// the same picture for the same command.
enum class ToolGlyph {
    Open,
    Save,
    Properties,
    Copy,
    Find,
    FindPrevious,
    FindNext,
    Preview,
    Print,
    ZoomIn,
    ZoomOut,
    FitHeight,
    FitWidth,
    ActualSize,
    RotateLeft,
    RotateRight,
    PreviousPage,
    NextPage,
    Play,
    Help,
};

plat::gfx::Image DrawToolGlyph(ToolGlyph glyph);

// Gives each command (or icon id) its glyph as the process-wide command icon that tool bars
// show (plat::ui::ToolBar::setCommandIcon).
void SetToolIcons(std::span<const std::pair<int, ToolGlyph>> icons);
