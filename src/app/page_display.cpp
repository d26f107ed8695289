/*
 * Turns zoom factors, image sizes and boxes into screen pixels, and keeps rendered pages in order
 * of use. Images and boxes go through the same scale formula, so a box measured at one dpi fits a
 * page rendered at another. PageCache holds its order in one list: find and put bring a page to
 * the front, peek leaves the order alone, and put trims from the back.
 */
#include "app/page_display.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace vyp::page_display {
namespace {

// Room left around a box scrolled into view when it does not fit the viewport.
constexpr int SCROLL_MARGIN = 16;

// Screen pixels per pixel of an image at `dpi`.
double scale_of(int dpi, double zoom) {
    // An image at 150 dpi and zoom 1.0 gives 96 / 150 = 0.64.
    return SCREEN_DPI * zoom / dpi;
}

// A sliver under a whole pixel left by the arithmetic counts as that pixel.
int whole_pixels(double length) {
    // A length of 799.9999999 gives 800, not 799; the lower bound of 1 keeps a tiny image from
    // getting an empty size.
    return std::max(1, static_cast<int>(std::floor(length + 1e-6)));
}

int scroll_axis(int start, int length, int view, int page) {
    // Never negative, as std::clamp below needs its upper bound to be at least 0.
    const int most = std::max(0, page - view);
    const int at =
        length + 2 * SCROLL_MARGIN > view ? start - SCROLL_MARGIN : start + length / 2 - view / 2;
    return std::clamp(at, 0, most);
}

}  // namespace

double clamped_zoom(double zoom) {
    return std::clamp(zoom, ZOOM_STEPS.front(), ZOOM_STEPS.back());
}

double zoom_in(double zoom) {
    for (double step : ZOOM_STEPS) {
        // Relies on the steps being in ascending order. The tolerance keeps a zoom that already is
        // a step from returning itself: 1.0 gives 1.1.
        if (step > zoom + 1e-6) {
            return step;
        }
    }
    return ZOOM_STEPS.back();
}

double zoom_out(double zoom) {
    for (auto step = ZOOM_STEPS.rbegin(); step != ZOOM_STEPS.rend(); ++step) {
        if (*step < zoom - 1e-6) {
            return *step;
        }
    }
    return ZOOM_STEPS.front();
}

QSize shown_size(QSize image, int image_dpi, double zoom) {
    const double scale = scale_of(image_dpi, zoom);
    return {whole_pixels(image.width() * scale), whole_pixels(image.height() * scale)};
}

QRect shown_box(const QRect& box, int box_dpi, double zoom) {
    const double scale = scale_of(box_dpi, zoom);
    // Rounds outwards, so the box is never cut: an edge pair of 3.2 and 6.4 becomes 3 and 7.
    return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale)
        .toAlignedRect();
}

double fit_width_zoom(QSize image, int image_dpi, QSize area, int scroll_bar_extent) {
    if (image.isEmpty() || image_dpi <= 0 || area.width() <= 0) {
        return 1.0;
    }
    const auto zoom_for = [&](int width) {
        return static_cast<double>(width) * image_dpi /
               (static_cast<double>(image.width()) * SCREEN_DPI);
    };
    double zoom = zoom_for(area.width());
    if (shown_size(image, image_dpi, zoom).height() > area.height()) {
        zoom = zoom_for(std::max(1, area.width() - scroll_bar_extent));
    }
    return clamped_zoom(zoom);
}

QPoint scroll_to_show(const QRect& box, QSize viewport, QSize page_size) {
    return {scroll_axis(box.x(), box.width(), viewport.width(), page_size.width()),
            scroll_axis(box.y(), box.height(), viewport.height(), page_size.height())};
}

QString page_label(int page, int count) {
    if (count <= 0) {
        return QStringLiteral("Strana – / –");
    }
    return QStringLiteral("Strana %1 / %2").arg(page).arg(count);
}

QString zoom_label(double zoom) {
    return QStringLiteral("%1 %").arg(qRound(zoom * 100));
}

const QImage* PageCache::find(int page) {
    const auto it = std::find_if(pages_.begin(), pages_.end(),
                                 [page](const auto& kept) { return kept.first == page; });
    if (it == pages_.end()) {
        return nullptr;
    }
    // Relinks the node without copying the image; the pointer returned holds until that page is
    // replaced, dropped or cleared.
    pages_.splice(pages_.begin(), pages_, it);
    return &pages_.front().second;
}

const QImage* PageCache::peek(int page) const {
    for (const auto& kept : pages_) {
        if (kept.first == page) {
            return &kept.second;
        }
    }
    return nullptr;
}

void PageCache::put(int page, QImage image) {
    // An older image of the same page goes first, so its bytes do not push out other pages.
    pages_.remove_if([page](const auto& kept) { return kept.first == page; });
    pages_.emplace_front(page, std::move(image));
    while (pages_.size() > 1 && bytes() > max_bytes_) {
        pages_.pop_back();
    }
}

qsizetype PageCache::bytes() const {
    qsizetype total = 0;
    for (const auto& kept : pages_) {
        total += kept.second.sizeInBytes();
    }
    return total;
}

}  // namespace vyp::page_display
