#include "PointerZones.h"

#include <algorithm>

namespace {
constexpr int kZone = 10;

bool within(int value, int from, int to)
{
    return value >= from && value < to;
}
} // namespace

DragOperation pointerZone(QSize size, QPoint point)
{
    const int w = size.width();
    const int h = size.height();
    const bool bottom = within(point.y(), h - kZone, h);
    if (bottom && within(point.x(), 0, kZone))
        return DragOperation::ResizeBottomLeft;
    if (bottom && within(point.x(), w - kZone, w))
        return DragOperation::ResizeBottomRight;
    if (bottom && within(point.x(), 0, w))
        return DragOperation::ResizeBottom;
    if (within(point.x(), w - kZone, w) && within(point.y(), 0, h))
        return DragOperation::ResizeRight;
    return DragOperation::Move;
}

Qt::CursorShape cursorFor(DragOperation operation)
{
    switch (operation) {
    case DragOperation::ResizeBottomLeft:
        return Qt::SizeBDiagCursor;
    case DragOperation::ResizeBottomRight:
        return Qt::SizeFDiagCursor;
    case DragOperation::ResizeBottom:
        return Qt::SizeVerCursor;
    case DragOperation::ResizeRight:
        return Qt::SizeHorCursor;
    case DragOperation::Move:
        break;
    }
    return Qt::PointingHandCursor;
}

QRect draggedBounds(const QRect& start, DragOperation operation, QPoint delta)
{
    int left = start.x();
    int top = start.y();
    int width = start.width();
    int height = start.height();
    const int right = left + width; // the right edge a bottom-left resize keeps
    switch (operation) {
    case DragOperation::Move:
        return start.translated(delta);
    case DragOperation::ResizeBottomLeft:
        width = std::max(kMinimumSide, width - delta.x());
        left = right - width;
        height = std::max(kMinimumSide, height + delta.y());
        break;
    case DragOperation::ResizeBottomRight:
        width = std::max(kMinimumSide, width + delta.x());
        height = std::max(kMinimumSide, height + delta.y());
        break;
    case DragOperation::ResizeBottom:
        height = std::max(kMinimumSide, height + delta.y());
        break;
    case DragOperation::ResizeRight:
        width = std::max(kMinimumSide, width + delta.x());
        break;
    }
    return QRect(left, top, width, height);
}
