#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// What a press on a designer element starts, by where the pointer is on it.
enum class DragOperation { ResizeBottomLeft, ResizeBottomRight, ResizeBottom, ResizeRight, Move };

// The zone of the point (in the element's own coordinates) on an element of the given size:
// the 10-pixel bottom-left and bottom-right squares, the bottom strip, the right strip, and
// everywhere else a move. A zone holds its left and top edges but not its right and bottom.
DragOperation pointerZone(QSize size, QPoint point);

// The pointer shape that announces the operation.
Qt::CursorShape cursorFor(DragOperation operation);

// The element's bounds once the pointer has travelled delta since the press on bounds at
// start. The edges the operation does not hold stay put; no side becomes shorter than
// kMinimumSide, so the element can always be grabbed again.
inline constexpr int kMinimumSide = 5;
QRect draggedBounds(const QRect& start, DragOperation operation, QPoint delta);
