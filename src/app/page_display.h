#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstddef>
#include <list>
#include <utility>

// How the OCR editor's page view shows a page of the PDF, free of any widget: the zoom
// steps, the scale from a rendered image or an OCR box to the screen, where to scroll to
// show a box, and the bounded cache of rendered pages.
namespace vyp::page_display {

// Pages are rendered once at this resolution; zooming scales that image.
inline constexpr int RENDER_DPI = 150;
// Logical pixels per inch of a screen: at 100 % a page shows at its printed size.
inline constexpr int SCREEN_DPI = 96;

// The zoom factors the buttons step through (1.0 = 100 %).
inline constexpr std::array<double, 15> ZOOM_STEPS = {0.25, 0.33, 0.5,  0.67, 0.75, 0.9, 1.0, 1.1,
                                                      1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0};
// `zoom` kept within the first and the last step.
double clamped_zoom(double zoom);
// The next step above `zoom`, or the last one; `zoom` need not be a step (fit to width).
double zoom_in(double zoom);
// The next step below `zoom`, or the first one.
double zoom_out(double zoom);

// The size on screen of an image rendered at `image_dpi`, shown at `zoom`.
QSize shown_size(QSize image, int image_dpi, double zoom);
// A box in pixels of an image at `box_dpi` (an OCR box, say) in the shown page's pixels.
QRect shown_box(const QRect& box, int box_dpi, double zoom);
// The zoom at which the page fills the width of a scroll area whose viewport is `area`
// without scroll bars; a page that is then taller than the area leaves room for the
// vertical scroll bar (`scroll_bar_extent` wide).
double fit_width_zoom(QSize image, int image_dpi, QSize area, int scroll_bar_extent);
// The scroll position that shows `box` of a page of `page_size` in a `viewport`: the box
// centred where the page allows it, its top left corner with a margin when it is larger than
// the viewport.
QPoint scroll_to_show(const QRect& box, QSize viewport, QSize page_size);

// "Strana 2 / 3"; "Strana – / –" while the count is unknown (0).
QString page_label(int page, int count);
// "125 %".
QString zoom_label(double zoom);

// Rendered pages by their 1-based number, the least recently used dropped once they take
// more than `max_bytes` together; the page put last always stays.
class PageCache {
  public:
    explicit PageCache(qsizetype max_bytes) : max_bytes_(max_bytes) {}

    // The page's image, now the most recently used; null when it is not kept.
    const QImage* find(int page);
    // The page's image without counting it as used; null when it is not kept.
    const QImage* peek(int page) const;
    bool contains(int page) const { return peek(page) != nullptr; }
    void put(int page, QImage image);
    void clear() { pages_.clear(); }
    std::size_t size() const { return pages_.size(); }
    qsizetype bytes() const;

  private:
    qsizetype max_bytes_;
    std::list<std::pair<int, QImage>> pages_;  // the most recently used first
};

}  // namespace vyp::page_display
