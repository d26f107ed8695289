/*
 * Shows a PDF one page at a time: a request sets the current page, a background job renders it,
 * and a timer fetches the result. _request starts the job through _start_render, render_page puts
 * its outcome in the shared queue, _poll files it in the cache or among the failures, and
 * _update_canvas draws the image or a notice. For an opened PDF one job runs at a time, so a page
 * asked for meanwhile is started by _poll. Scrolling after a resize goes through _scroll_later,
 * where a counter lets the latest request alone take effect. open creates the queue, so it comes
 * before any rendering.
 */
#include "app/page_view.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPointF>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "app/background.h"
#include "core/errors.h"
#include "core/pdf_text.h"

namespace vyp {

// The page as it is shown: the drawing scaled to the widget's size with the place outlined,
// or a notice in its stead.
class PageCanvas : public QWidget {
  public:
    using QWidget::QWidget;

    void show_page(const QImage& image, QSize size, std::optional<QRect> outline) {
        // Drawn scaled at every paint: convert the grey page once, not at each paint.
        if (image.cacheKey() != source_key_) {
            source_key_ = image.cacheKey();
            shown_ = image.convertToFormat(QImage::Format_RGB32);
        }
        notice_.clear();
        outline_ = outline;
        resize(size);
        // Needed besides resize, which repaints nothing when the size is unchanged and just the
        // outline differs.
        update();
    }

    void show_notice(const QString& text, QSize size) {
        shown_ = QImage();
        // Forgetting the key makes the next show_page convert again; otherwise the same image
        // would match it and leave shown_ null.
        source_key_ = 0;
        notice_ = text;
        outline_.reset();
        resize(size);
        update();
    }

    const QString& notice() const { return notice_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (shown_.isNull()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                             notice_);
            return;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The widget already has the zoomed size, so filling its rectangle does the scaling.
        painter.drawImage(rect(), shown_);
        if (outline_) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPen pen(QColor(0xd9, 0x3a, 0x00));
            pen.setWidth(2);
            painter.setPen(pen);
            painter.setBrush(QColor(0xff, 0xa5, 0x00, 48));
            // The frame is drawn 3 pixels outside the box, so that the 2 pixel pen does not cover
            // what it points at; the low alpha of the fill leaves the text readable.
            painter.drawRect(outline_->adjusted(-3, -3, 3, 3));
        }
    }

  private:
    QImage shown_;
    qint64 source_key_ = 0;
    QString notice_;
    std::optional<QRect> outline_;
};

namespace {

// Copies the pixels, one byte each, into an image that owns them, so the PageImage may go away
// afterwards.
QImage image_of(const PageImage& page) {
    QImage image(page.width, page.height, QImage::Format_Grayscale8);
    for (int y = 0; y < page.height; ++y) {
        // Row by row, because QImage aligns its lines to 4 bytes while the source has a stride of
        // its own. The casts come before the product, so a large page does not overflow int.
        std::memcpy(image.scanLine(y),
                    page.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(page.stride),
                    static_cast<std::size_t>(page.width));
    }
    return image;
}

// What the worker does for one page; never throws.
RenderedPage render_page(const PageView::Renderer& renderer, const std::filesystem::path& pdf,
                         const std::string& password, int page, bool count) {
    RenderedPage rendered;
    rendered.page = page;
    try {
        if (count) {
            // No count and a count of 0 end up the same: page_count is set to 0, which _poll takes
            // as a PDF that cannot be opened.
            rendered.page_count = renderer.count(pdf, password).value_or(0);
            if (*rendered.page_count == 0) {
                rendered.error = "PDF nelze otevřít.";
                return rendered;
            }
        }
        rendered.image =
            image_of(renderer.render(pdf, page - 1, page_display::RENDER_DPI, password));
    } catch (...) {
        // The failure travels as text in the result, so the queue still gets an entry and _poll
        // does not wait for ever. A page count found before the failure stays in the result.
        rendered.error = failure_message(std::current_exception());
    }
    return rendered;
}

QToolButton* tool_button(const QString& text, const char* name, const QString& tip) {
    // Made without a parent; the layout it is added to hands it to the view.
    auto* button = new QToolButton;
    button->setText(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

}  // namespace

PageView::Renderer PageView::pdf_renderer() {
    // Neither function captures anything, so a job can use its copy of them after the view is
    // gone.
    return {[](const std::filesystem::path& pdf, const std::string& password) {
                return pdf_page_count(pdf, password);
            },
            [](const std::filesystem::path& pdf, int index, int dpi, const std::string& password) {
                return render_page_isolated(pdf, index, dpi, std::chrono::seconds(30), "",
                                            password);
            }};
}

PageView::PageView(Renderer renderer, QWidget* parent)
    : QWidget(parent), renderer_(std::move(renderer)) {
    poll_timer_.setObjectName(QStringLiteral("page_poll_timer"));
    // _poll starts the timer again while a result is due, so an active timer means that a job is
    // pending; is_rendering reads it that way.
    poll_timer_.setSingleShot(true);
    poll_timer_.setInterval(POLL_INTERVAL_MS);
    connect(&poll_timer_, &QTimer::timeout, this, &PageView::_poll);
    // The controls must exist before _update_controls, which uses them without a check.
    _build();
    _update_controls();
}

PageView::~PageView() = default;

void PageView::_build() {
    setObjectName(QStringLiteral("page_view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    previous_button_ =
        tool_button(QString(), "previous_page_button", QStringLiteral("Předchozí strana"));
    previous_button_->setArrowType(Qt::LeftArrow);
    next_button_ = tool_button(QString(), "next_page_button", QStringLiteral("Další strana"));
    next_button_->setArrowType(Qt::RightArrow);
    page_label_ = new QLabel;
    page_label_->setObjectName(QStringLiteral("page_label"));
    page_label_->setAlignment(Qt::AlignCenter);
    // Wide enough for two-digit page numbers, so the buttons keep their place while paging.
    page_label_->setMinimumWidth(
        page_label_->fontMetrics().horizontalAdvance(QStringLiteral("Strana 99 / 99")) + 12);
    zoom_out_button_ = tool_button(QStringLiteral("−"), "zoom_out_button",
                                   QStringLiteral("Zmenšit stránku (Ctrl + kolečko myši)"));
    zoom_in_button_ = tool_button(QStringLiteral("+"), "zoom_in_button",
                                  QStringLiteral("Zvětšit stránku (Ctrl + kolečko myši)"));
    for (QToolButton* button : {zoom_out_button_, zoom_in_button_}) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        // Square, as the other buttons of the bar are high.
        button->setMinimumWidth(
            std::max(button->minimumSizeHint().width(), button->sizeHint().height()));
    }
    zoom_label_ = new QLabel;
    zoom_label_->setObjectName(QStringLiteral("zoom_label"));
    zoom_label_->setAlignment(Qt::AlignCenter);
    zoom_label_->setMinimumWidth(
        zoom_label_->fontMetrics().horizontalAdvance(QStringLiteral("400 %")) + 8);
    fit_button_ = tool_button(QStringLiteral("Přizpůsobit šířce"), "fit_width_button",
                              QStringLiteral("Zobrazit celou šířku stránky"));
    fit_button_->setCheckable(true);
    connect(previous_button_, &QToolButton::clicked, this, [this] { previous_page(); });
    connect(next_button_, &QToolButton::clicked, this, [this] { next_page(); });
    connect(zoom_out_button_, &QToolButton::clicked, this, [this] { zoom_out(); });
    connect(zoom_in_button_, &QToolButton::clicked, this, [this] { zoom_in(); });
    connect(fit_button_, &QToolButton::clicked, this, [this] { fit_width(); });
    bar->addWidget(previous_button_);
    bar->addWidget(page_label_);
    bar->addWidget(next_button_);
    bar->addStretch(1);
    bar->addWidget(zoom_out_button_);
    bar->addWidget(zoom_label_);
    bar->addWidget(zoom_in_button_);
    bar->addSpacing(6);
    bar->addWidget(fit_button_);
    column->addLayout(bar);

    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("page_scroll"));
    // The canvas sets its own size from the zoom; a resizable widget would be stretched to the
    // viewport instead.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new PageCanvas;
    canvas_->setObjectName(QStringLiteral("page_canvas"));
    canvas_->setAutoFillBackground(true);
    canvas_->setBackgroundRole(QPalette::Base);
    scroll_->setWidget(canvas_);
    // A wheel event that the canvas ignores reaches the viewport, and the filter installed last
    // sees it before the scroll area does.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
}

void PageView::open(const std::filesystem::path& pdf, const std::string& password) {
    pdf_ = pdf;
    password_ = password;
    // A fresh queue: what the worker of the previous PDF still draws goes unread.
    events_ = std::make_shared<RenderedPages>();
    poll_timer_.stop();
    counted_ = false;
    // Lets _request start a job at once, even if a worker of the previous PDF is still busy; its
    // result would never arrive in the new queue.
    rendering_page_ = 0;
    page_ = 0;  // none shown yet: page 1 starts at the top
    page_count_ = 0;
    count_failure_.clear();
    cache_.clear();
    failures_.clear();
    place_.reset();
    scroll_to_place_ = false;
    _request(1);
}

const QImage* PageView::shown_image() const {
    // Uses peek, so that asking does not change which page is dropped next.
    return cache_.peek(page_);
}

QString PageView::notice() const {
    // A PDF that could not be opened outranks the failure of a single page; a page neither kept
    // nor failed is still on its way.
    if (!count_failure_.isEmpty()) {
        return QStringLiteral("Stránku nelze zobrazit: ") + count_failure_;
    }
    if (const auto failure = failures_.find(page_); failure != failures_.end()) {
        return QStringLiteral("Stránku nelze zobrazit: ") + failure->second;
    }
    if (cache_.contains(page_) || pdf_.empty()) {
        return {};
    }
    return QStringLiteral("Načítám stránku…");
}

void PageView::show_page(int page) {
    // While the count is 0 the upper bound is unknown, so a higher number passes here and _poll
    // clamps it later.
    if (page < 1 || (page_count_ > 0 && page > page_count_) || pdf_.empty()) {
        return;
    }
    _request(page);
}

void PageView::_request(int page) {
    // Compared before page_ is overwritten; the scroll reset and the choice of Keep below depend
    // on it.
    const bool other_page = page != page_;
    page_ = page;
    // A page that failed is not tried again until the PDF is opened anew. While another page is
    // being drawn, setting page_ is enough: _poll starts the missing one.
    if (!cache_.contains(page) && failures_.count(page) == 0 && count_failure_.isEmpty() &&
        rendering_page_ == 0) {
        _start_render(page);
    }
    if (other_page) {
        ++scroll_request_;  // a scroll still due was meant for the page before
        scroll_->horizontalScrollBar()->setValue(0);
        scroll_->verticalScrollBar()->setValue(0);
    }
    _update_canvas(other_page ? Keep::Nothing : Keep::Centre);
    // Comes after _update_canvas: if both queue a scroll, the later request wins, and that should
    // be the one to the place.
    _scroll_to_place();
    _update_controls();
}

void PageView::_start_render(int page) {
    rendering_page_ = page;
    // Just the first job of a PDF counts its pages. The flag is set here and not on the result,
    // and open clears it.
    const bool count = !counted_;
    counted_ = true;
    // The job gets copies of its input and a share of the queue, and no pointer to the view, so
    // the view may be destroyed or open another PDF while it runs.
    start_background_thread(
        [queue = events_, renderer = renderer_, pdf = pdf_, password = password_, page, count] {
            queue->put(render_page(renderer, pdf, password, page, count));
        });
    poll_timer_.start();
}

void PageView::_poll() {
    std::optional<RenderedPage> rendered = events_->try_take();
    if (!rendered) {
        poll_timer_.start();
        return;
    }
    // Cleared before the rest, since _start_render below may set it to the next page.
    rendering_page_ = 0;
    if (rendered->page_count) {
        // Limits the count to the range of int before the cast.
        page_count_ = static_cast<int>(
            std::min<std::size_t>(*rendered->page_count, std::numeric_limits<int>::max()));
        if (page_count_ == 0) {
            // Once set, this stops _request from starting jobs for a PDF that did not open.
            count_failure_ = QString::fromStdString(rendered->error);
        }
        // A place asked for before the count may lie beyond the last page.
        page_ = std::clamp(page_, 1, std::max(page_count_, 1));
    }
    if (!rendered->image.isNull()) {
        // Filed under the page of the job, which need not be the page now shown.
        cache_.put(rendered->page, std::move(rendered->image));
    } else if (page_count_ > 0) {
        failures_[rendered->page] = QString::fromStdString(rendered->error);
    }
    // The user may have gone on to another page meanwhile.
    if (page_count_ > 0 && !cache_.contains(page_) && failures_.count(page_) == 0) {
        _start_render(page_);
    }
    _update_canvas();
    _scroll_to_place();
    _update_controls();
}

void PageView::zoom_in() {
    // Leaves fit to width. The step is taken from the fitted zoom, so 0.95 goes to 1.0.
    _set_zoom(page_display::zoom_in(zoom_), false);
}

void PageView::zoom_out() {
    _set_zoom(page_display::zoom_out(zoom_), false);
}

void PageView::fit_width() {
    // The present zoom is only a start value; _update_canvas replaces it as soon as the page's
    // image is there.
    _set_zoom(zoom_, true);
}

void PageView::_set_zoom(double zoom, bool fit_width) {
    // Set before _update_canvas, which decides by it whether to compute the zoom afresh.
    fit_width_ = fit_width;
    zoom_ = page_display::clamped_zoom(zoom);
    _update_canvas(Keep::Centre);
    _update_controls();
}

void PageView::_update_canvas(Keep keep) {
    // Showing a page counts as using it, which keeps it from being dropped early. The pointer
    // stays good through this method, as nothing here changes the cache's content.
    const QImage* image = cache_.find(page_);
    if (image == nullptr) {
        // The notice fills the area exactly, so no scroll bars appear around it.
        canvas_->show_notice(notice(), scroll_->maximumViewportSize());
        return;
    }
    if (fit_width_) {
        // Uses the size without scroll bars, so the result does not depend on whether one is
        // visible now. With the current viewport, a bar coming or going would change the zoom
        // again.
        zoom_ = page_display::fit_width_zoom(image->size(), page_display::RENDER_DPI,
                                             scroll_->maximumViewportSize(), _scroll_bar_extent());
    }
    const QSize size = page_display::shown_size(image->size(), page_display::RENDER_DPI, zoom_);
    std::optional<QRect> outline;
    if (place_ && place_->page == page_) {
        outline = page_display::shown_box(place_->box, place_->dpi, zoom_);
    }
    const QSize old_size = canvas_->size();
    // A position is worth keeping only if a page, not a notice, was on the canvas and its size
    // changes; the empty check also guards the divisions below.
    if (keep != Keep::Nothing && size != old_size && !old_size.isEmpty() &&
        canvas_->notice().isEmpty()) {
        // The point of the page at that place of the view stays there.
        const double at = keep == Keep::Centre ? 0.5 : 0.0;
        const QSize viewport = scroll_->viewport()->size();
        // The kept point is a fraction of the page. With a scroll value of 200, a viewport of 600
        // and a page 1000 wide, the centre is (200 + 300) / 1000 = 0.5; at a width of 1500 the new
        // value is 0.5 * 1500 - 300 = 450.
        const QPointF kept(
            (scroll_->horizontalScrollBar()->value() + at * viewport.width()) / old_size.width(),
            (scroll_->verticalScrollBar()->value() + at * viewport.height()) / old_size.height());
        _scroll_later([this, kept, at] {
            const QSize shown = canvas_->size();
            const QSize now = scroll_->viewport()->size();
            return QPoint(qRound(kept.x() * shown.width() - at * now.width()),
                          qRound(kept.y() * shown.height() - at * now.height()));
        });
    }
    // Last, because it resizes the canvas and clears the notice, both of which were read above as
    // the old state.
    canvas_->show_page(*image, size, outline);
}

void PageView::show_place(int page, QRect box_in_pixels_at_dpi, int dpi) {
    if (page < 1 || dpi <= 0 || pdf_.empty()) {
        return;
    }
    // Stored before show_page, since _request already draws the outline and scrolls by it.
    place_ = PagePlace{page, box_in_pixels_at_dpi, dpi};
    scroll_to_place_ = true;
    if (page != page_) {
        show_page(page);
        return;
    }
    _update_canvas();
    // If the page is still being drawn this does nothing, and _poll calls it again when the result
    // is in.
    _scroll_to_place();
}

void PageView::clear_place() {
    place_.reset();
    scroll_to_place_ = false;
    _update_canvas();
}

void PageView::_scroll_to_place() {
    if (!scroll_to_place_ || !place_ || place_->page != page_ || shown_image() == nullptr) {
        return;
    }
    // Cleared so that the scroll happens once; later redraws must not pull the user back to the
    // box.
    scroll_to_place_ = false;
    // The place is copied, so clearing or replacing place_ before the call does no harm; zoom and
    // sizes are read only when it runs.
    _scroll_later([this, place = *place_] {
        return page_display::scroll_to_show(page_display::shown_box(place.box, place.dpi, zoom_),
                                            scroll_->viewport()->size(), canvas_->size());
    });
}

void PageView::_scroll_later(std::function<QPoint()> target) {
    // The scroll area shows or hides its scroll bars in a queued call once the page is
    // resized; scrolled before that, the position would be cut to the old ranges. Only the
    // latest wish counts.
    const int request = ++scroll_request_;
    // With the view as context object, the call is dropped if the view is destroyed first. If
    // requests 4 and 5 are both queued, 4 finds the counter at 5 and returns.
    QTimer::singleShot(0, this, [this, request, target = std::move(target)] {
        if (request != scroll_request_) {
            return;
        }
        const QPoint at = target();
        // The scroll bar cuts a value outside its range, so a target may lie beyond the edge.
        scroll_->horizontalScrollBar()->setValue(at.x());
        scroll_->verticalScrollBar()->setValue(at.y());
    });
}

int PageView::_scroll_bar_extent() const {
    return scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
}

void PageView::_update_controls() {
    // Without a known count every button is off, both while loading and after a PDF failed to
    // open.
    const bool pages = page_count_ > 0;
    previous_button_->setEnabled(pages && page_ > 1);
    next_button_->setEnabled(pages && page_ < page_count_);
    page_label_->setText(page_display::page_label(page_, page_count_));
    zoom_label_->setText(page_display::zoom_label(zoom_));
    zoom_out_button_->setEnabled(pages && zoom_ > page_display::ZOOM_STEPS.front());
    zoom_in_button_->setEnabled(pages && zoom_ < page_display::ZOOM_STEPS.back());
    fit_button_->setEnabled(pages);
    // A click toggles the checkable button by itself; this puts it back to the real state, so
    // clicking it while it is on leaves it on. setChecked does not emit clicked, so no loop
    // arises.
    fit_button_->setChecked(fit_width_);
}

bool PageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport()) {
        // At a fixed zoom a resize leaves the page's size alone, so only fitting needs work. The
        // resize caused by a scroll bar appearing ends here too: it gives the same zoom, hence the
        // same size.
        if (event->type() == QEvent::Resize && fit_width_) {
            // A page read from its top stays at its top as the view grows or shrinks.
            _update_canvas(Keep::TopLeft);
            _update_controls();
        } else if (event->type() == QEvent::Wheel &&
                   static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier) {
            // Only the sign counts: one event moves one step, however large its delta.
            const int turn = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (turn > 0) {
                zoom_in();
            } else if (turn < 0) {
                zoom_out();
            }
            // Consumed even when the vertical delta is 0, so that the page does not scroll while
            // Ctrl is held.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vyp
