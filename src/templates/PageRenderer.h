#pragma once

#include "PrintComposition.h"

#include <QPageLayout>

class QPainter;
class QPrinter;

// Draws a composed page. One renderer serves the preview, the printer and PDF files: report
// pixels are 1/96 inch on paper whatever the device's resolution, fonts keep their point
// sizes, and every text (postcodes included) is drawn as text at the device's resolution.
namespace PageRenderer {

// The page layout of a composed page: custom size "Quorvel快递打印" of the template's width
// and height in millimetres, its orientation, the whole sheet with no margins. A page without
// a size (a template never saved) keeps the paper the printer already has.
QPageLayout layoutFor(const ComposedPage& page, const QPageLayout& current);
// Puts that layout on the printer, full page.
void applyLayout(QPrinter& printer, const ComposedPage& page);

// Draws the items with a painter that is active on a paged device whose origin is the
// paper's top-left corner (a full-page printer).
void renderPage(QPainter& painter, const ComposedPage& page);

// Draws the page as one job on a printer whose layout is already set. Raises ZtError when
// the printer will not start the job or reports an error.
void paint(QPrinter& printer, const ComposedPage& page);

// applyLayout, then paint.
void printPage(QPrinter& printer, const ComposedPage& page);

} // namespace PageRenderer
