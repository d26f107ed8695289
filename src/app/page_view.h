#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/event_queue.h"
#include "app/page_display.h"
#include "core/page_image.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace vyp {

class PageCanvas;

// A place on a page to point the user at: a box in pixels of the page rendered at `dpi`.
struct PagePlace {
    int page = 1;  // 1-based
    QRect box;
    int dpi = 0;
};

// One page drawn by the worker, or why it could not be.
struct RenderedPage {
    int page = 0;                           // 1-based
    std::optional<std::size_t> page_count;  // when this job counted the pages
    QImage image;                           // null on failure
    std::string error;
};
using RenderedPages = EventQueue<RenderedPage>;

// The pages of the PDF beside the editor's table: one page at a time in a scroll area,
// rendered on a worker thread and kept for as long as the view shows the PDF, with page
// switching, zooming and fitting to the width, and a box that points at a place on a page.
class PageView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int POLL_INTERVAL_MS = 100;
    // Rendered pages kept at most: a dozen A4 pages at the render resolution.
    static constexpr qsizetype CACHE_BYTES = 32 * 1024 * 1024;

    // How the worker counts and draws the pages; tests put drawings of their own here.
    struct Renderer {
        std::function<std::optional<std::size_t>(const std::filesystem::path&,
                                                 const std::string& password)>
            count;
        // Throws, with the user's message for a ConversionError, when the page cannot be
        // drawn.
        std::function<PageImage(const std::filesystem::path&, int index, int dpi,
                                const std::string& password)>
            render;
    };
    // The PDF's own pages: pdf_page_count, and render_page_isolated in its own process.
    static Renderer pdf_renderer();

    explicit PageView(Renderer renderer = pdf_renderer(), QWidget* parent = nullptr);
    ~PageView() override;

    // Shows the first page of `pdf`, forgetting the pages and the place shown before.
    void open(const std::filesystem::path& pdf, const std::string& password = {});

    // The page shown, 1-based; its number stays while it is being drawn.
    int page() const { return page_; }
    // The PDF's pages; 0 while they are being counted or when the PDF cannot be opened.
    int page_count() const { return page_count_; }
    double zoom() const { return zoom_; }
    // Whether the zoom follows the width of the view.
    bool fits_width() const { return fit_width_; }
    // Whether a page is being drawn.
    bool is_rendering() const { return poll_timer_.isActive(); }
    // The drawing of the page shown; null while it is drawn or when it cannot be.
    const QImage* shown_image() const;
    // What the view says instead of a page: that it is drawn, or why it cannot be.
    QString notice() const;
    // Pages drawn and kept.
    std::size_t cached_pages() const { return cache_.size(); }

    void show_page(int page);
    void previous_page() { show_page(page_ - 1); }
    void next_page() { show_page(page_ + 1); }
    void zoom_in();
    void zoom_out();
    void fit_width();

    // Shows `page` (1-based) scrolled to `box_in_pixels_at_dpi` (pixels of the page rendered
    // at `dpi`, as OCR gives its boxes) and outlines the box.
    void show_place(int page, QRect box_in_pixels_at_dpi, int dpi);
    void clear_place();
    const std::optional<PagePlace>& place() const { return place_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _build();
    void _request(int page);
    void _start_render(int page);
    void _poll();
    void _set_zoom(double zoom, bool fit_width);
    // Which point of the page stays in its place of the view when the page is resized.
    enum class Keep { Nothing, Centre, TopLeft };
    // Sizes the canvas to the page at the zoom.
    void _update_canvas(Keep keep = Keep::Nothing);
    void _scroll_to_place();
    // Scrolls to `target()` once the scroll bars fit the page's new size.
    void _scroll_later(std::function<QPoint()> target);
    int _scroll_bar_extent() const;
    void _update_controls();

    Renderer renderer_;
    std::filesystem::path pdf_;
    std::string password_;
    std::shared_ptr<RenderedPages> events_;
    bool counted_ = false;    // the count of this PDF has been tried
    int rendering_page_ = 0;  // the page the worker draws, 0 for none
    int page_ = 1;
    int page_count_ = 0;
    double zoom_ = 1.0;
    bool fit_width_ = true;
    std::optional<PagePlace> place_;
    bool scroll_to_place_ = false;  // once the place's page is shown
    int scroll_request_ = 0;
    page_display::PageCache cache_{CACHE_BYTES};
    std::map<int, QString> failures_;  // pages that could not be drawn
    QString count_failure_;

    QToolButton* previous_button_ = nullptr;
    QToolButton* next_button_ = nullptr;
    QLabel* page_label_ = nullptr;
    QToolButton* zoom_out_button_ = nullptr;
    QLabel* zoom_label_ = nullptr;
    QToolButton* zoom_in_button_ = nullptr;
    QToolButton* fit_button_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageCanvas* canvas_ = nullptr;
    QTimer poll_timer_;
};

}  // namespace vyp
