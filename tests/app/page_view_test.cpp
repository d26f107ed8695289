// The page view of the OCR editor: the zoom, scale and scroll arithmetic and the page cache
// without a window, then the view itself over drawings the test makes, counted as they are
// drawn.
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>

#include "app/background.h"
#include "app/page_display.h"
#include "app/page_view.h"
#include "core/errors.h"

using namespace vyp;
using namespace vyp::page_display;

namespace {

// An A4 page at `dpi`, every pixel of it `shade`.
PageImage a4_page(int dpi, std::uint8_t shade) {
    PageImage page;
    page.width = dpi * 827 / 100;
    page.height = dpi * 1169 / 100;
    page.stride = page.width + 3;  // rows with padding, as a renderer may give them
    page.dpi = dpi;
    page.pixels.assign(static_cast<std::size_t>(page.stride) * page.height, shade);
    return page;
}

QImage grey_image(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(200);
    return image;
}

// Pages the test draws: `pages` of them (none: the PDF cannot be opened), page
// `failing_page` failing, every drawing counted.
struct FakePdf {
    std::optional<std::size_t> pages = 3;
    int failing_page = 0;
    std::shared_ptr<std::atomic<int>> renders = std::make_shared<std::atomic<int>>(0);

    PageView::Renderer renderer() const {
        return {[pages = pages](const std::filesystem::path&, const std::string&) { return pages; },
                [failing = failing_page, renders = renders](const std::filesystem::path&, int index,
                                                            int dpi, const std::string&) {
                    ++*renders;
                    if (index + 1 == failing) {
                        throw ConversionError("stránku " + std::to_string(index + 1) +
                                              " nelze vykreslit");
                    }
                    return a4_page(dpi, static_cast<std::uint8_t>(100 + 40 * index));
                }};
    }
};

}  // namespace

class PageViewTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<PageView> view_;

    PageView* open_view(const FakePdf& pdf) {
        view_ = std::make_unique<PageView>(pdf.renderer());
        view_->resize(520, 640);
        view_->show();
        if (!QTest::qWaitForWindowExposed(view_.get())) {
            qFatal("the page view did not show");
        }
        view_->open("výpis.pdf");
        return view_.get();
    }

    template <typename T>
    T* child(const char* name) const {
        auto* found = view_->findChild<T*>(QString::fromLatin1(name));
        if (found == nullptr) {
            qFatal("no child %s", name);
        }
        return found;
    }

    QScrollArea* scroll() const { return child<QScrollArea>("page_scroll"); }
    QPoint scrolled_to() const {
        return {scroll()->horizontalScrollBar()->value(), scroll()->verticalScrollBar()->value()};
    }

  private slots:
    void cleanup() {
        view_.reset();
        QTRY_VERIFY(!background_threads_running());
    }

    void zoom_steps_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("a step") << 1.0 << 1.1 << 0.9;
        QTest::newRow("between steps, as fit to width leaves it") << 0.8 << 0.9 << 0.75;
        QTest::newRow("just under a step") << 0.9999999 << 1.1 << 0.9;
        QTest::newRow("the largest") << 4.0 << 4.0 << 3.0;
        QTest::newRow("the smallest") << 0.25 << 0.33 << 0.25;
        QTest::newRow("below the smallest") << 0.1 << 0.25 << 0.25;
    }
    void zoom_steps() {
        QFETCH(double, zoom);
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(zoom_in(zoom), in);
        QCOMPARE(zoom_out(zoom), out);
    }

    void sizes_on_screen() {
        // An A4 page at 150 dpi: at 100 % its printed size on a 96 dpi screen.
        QCOMPARE(shown_size(QSize(1240, 1754), 150, 1.0), QSize(793, 1122));
        QCOMPARE(shown_size(QSize(1240, 1754), 150, 0.5), QSize(396, 561));
        QCOMPARE(shown_size(QSize(1240, 1754), 96, 1.0), QSize(1240, 1754));
        QCOMPARE(shown_size(QSize(3, 3), 150, 0.25), QSize(1, 1));
        // An OCR box at 300 dpi, wherever the page was rendered; partly covered pixels count.
        QCOMPARE(shown_box(QRect(600, 900, 300, 60), 300, 1.0), QRect(192, 288, 96, 20));
        QCOMPARE(shown_box(QRect(600, 900, 300, 60), 300, 2.0), QRect(384, 576, 192, 39));
        QCOMPARE(shown_box(QRect(600, 900, 300, 60), 150, 0.5), QRect(192, 288, 96, 20));
    }

    void fit_to_width_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("shown_width");
        // A portrait page grows taller than the area: the scroll bar takes 15 pixels.
        QTest::newRow("portrait") << QSize(1240, 1754) << QSize(500, 400) << 485;
        QTest::newRow("portrait in a tall area") << QSize(1240, 1754) << QSize(500, 2000) << 500;
        QTest::newRow("landscape") << QSize(1754, 1240) << QSize(600, 800) << 600;
        // Not below the smallest step: the page is then wider than the area.
        QTest::newRow("tiny area") << QSize(1240, 1754) << QSize(10, 10) << 198;
    }
    void fit_to_width() {
        QFETCH(QSize, image);
        QFETCH(QSize, area);
        QFETCH(int, shown_width);
        const double zoom = fit_width_zoom(image, 150, area, 15);
        QCOMPARE(shown_size(image, 150, zoom).width(), shown_width);
        // Nothing to fit: the printed size.
        QCOMPARE(fit_width_zoom(QSize(), 150, area, 15), 1.0);
        QCOMPARE(fit_width_zoom(image, 150, QSize(0, 400), 15), 1.0);
    }

    void scrolling_to_a_box_data() {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QPoint>("scroll");
        QTest::newRow("centred") << QRect(500, 700, 100, 20) << QSize(1000, 1400)
                                 << QPoint(350, 560);
        QTest::newRow("near the top left")
            << QRect(20, 30, 100, 20) << QSize(1000, 1400) << QPoint(0, 0);
        QTest::newRow("near the bottom right")
            << QRect(900, 1380, 90, 15) << QSize(1000, 1400) << QPoint(600, 1100);
        QTest::newRow("wider than the view: its start")
            << QRect(100, 700, 500, 20) << QSize(1000, 1400) << QPoint(84, 560);
        QTest::newRow("a page smaller than the view")
            << QRect(100, 100, 50, 20) << QSize(300, 200) << QPoint(0, 0);
    }
    void scrolling_to_a_box() {
        QFETCH(QRect, box);
        QFETCH(QSize, page);
        QFETCH(QPoint, scroll);
        QCOMPARE(scroll_to_show(box, QSize(400, 300), page), scroll);
    }

    void labels() {
        QCOMPARE(page_label(2, 3), QStringLiteral("Strana 2 / 3"));
        QCOMPARE(page_label(1, 0), QStringLiteral("Strana – / –"));
        QCOMPARE(zoom_label(1.0), QStringLiteral("100 %"));
        QCOMPARE(zoom_label(0.6111), QStringLiteral("61 %"));
        QCOMPARE(zoom_label(1.25), QStringLiteral("125 %"));
    }

    void the_cache_keeps_the_recently_used_pages() {
        PageCache cache(25000);  // two pages of 10 000 bytes
        cache.put(1, grey_image(100, 100));
        cache.put(2, grey_image(100, 100));
        QCOMPARE(cache.size(), std::size_t{2});
        QCOMPARE(cache.bytes(), qsizetype{20000});
        // Looking at page 1 keeps it; page 2 is then the oldest.
        QVERIFY(cache.find(1) != nullptr);
        cache.put(3, grey_image(100, 100));
        QVERIFY(cache.contains(1));
        QVERIFY(!cache.contains(2));
        QVERIFY(cache.contains(3));
        QVERIFY(cache.find(2) == nullptr);
        // Peeking uses nothing: page 1 goes next.
        QVERIFY(cache.peek(1) != nullptr);
        cache.put(4, grey_image(100, 100));
        QVERIFY(!cache.contains(1));
        // A page drawn again replaces its old drawing.
        cache.put(4, grey_image(50, 100));
        QCOMPARE(cache.size(), std::size_t{2});
        QCOMPARE(cache.peek(4)->width(), 50);
        // A page larger than the whole cache still stays, alone.
        cache.put(5, grey_image(300, 100));
        QCOMPARE(cache.size(), std::size_t{1});
        QVERIFY(cache.contains(5));
        cache.clear();
        QCOMPARE(cache.size(), std::size_t{0});
    }

    void pages_are_drawn_once_and_switched() {
        FakePdf pdf;
        PageView* view = open_view(pdf);
        QCOMPARE(view->notice(), QStringLiteral("Načítám stránku…"));
        QVERIFY(view->is_rendering());
        QTRY_VERIFY(!view->is_rendering());
        QCOMPARE(view->page(), 1);
        QCOMPARE(view->page_count(), 3);
        QVERIFY(view->shown_image() != nullptr);
        QCOMPARE(view->shown_image()->size(), QSize(1240, 1753));
        QCOMPARE(view->shown_image()->pixel(0, 0), qRgb(100, 100, 100));
        QCOMPARE(child<QLabel>("page_label")->text(), QStringLiteral("Strana 1 / 3"));
        QVERIFY(!child<QToolButton>("previous_page_button")->isEnabled());
        QVERIFY(child<QToolButton>("next_page_button")->isEnabled());
        QCOMPARE(pdf.renders->load(), 1);

        QTest::mouseClick(child<QToolButton>("next_page_button"), Qt::LeftButton);
        QCOMPARE(view->page(), 2);
        QCOMPARE(view->notice(), QStringLiteral("Načítám stránku…"));
        QTRY_VERIFY(!view->is_rendering());
        QCOMPARE(view->shown_image()->pixel(0, 0), qRgb(140, 140, 140));
        QCOMPARE(child<QLabel>("page_label")->text(), QStringLiteral("Strana 2 / 3"));
        QVERIFY(child<QToolButton>("previous_page_button")->isEnabled());

        // Back to a page already drawn: shown at once, nothing drawn again.
        QTest::mouseClick(child<QToolButton>("previous_page_button"), Qt::LeftButton);
        QCOMPARE(view->page(), 1);
        QVERIFY(!view->is_rendering());
        QCOMPARE(view->shown_image()->pixel(0, 0), qRgb(100, 100, 100));
        QCOMPARE(pdf.renders->load(), 2);
        QCOMPARE(view->cached_pages(), std::size_t{2});

        // The last page ends the way forward; pages beyond the PDF are not asked for.
        view->show_page(3);
        QTRY_VERIFY(!view->is_rendering());
        QVERIFY(!child<QToolButton>("next_page_button")->isEnabled());
        for (int beyond : {0, 4}) {
            view->show_page(beyond);
            QCOMPARE(view->page(), 3);
        }
        QCOMPARE(pdf.renders->load(), 3);

        // Another PDF forgets the pages drawn.
        view->open("jiný.pdf");
        QCOMPARE(view->page(), 1);
        QCOMPARE(view->cached_pages(), std::size_t{0});
        QTRY_VERIFY(!view->is_rendering());
        QCOMPARE(pdf.renders->load(), 4);
    }

    void pages_flipped_while_one_is_drawn() {
        FakePdf pdf;
        PageView* view = open_view(pdf);
        // Asked for before the first page is drawn: the view catches up with the last wish.
        view->show_page(2);
        view->show_page(3);
        QTRY_VERIFY(!view->is_rendering());
        QCOMPARE(view->page(), 3);
        QVERIFY(view->shown_image() != nullptr);
        QCOMPARE(view->shown_image()->pixel(0, 0), qRgb(180, 180, 180));
        // Page 1 was being drawn already; page 2 was passed over.
        QCOMPARE(pdf.renders->load(), 2);
    }

    void zooming_and_fitting_the_width() {
        FakePdf pdf;
        PageView* view = open_view(pdf);
        QTRY_VERIFY(!view->is_rendering());
        auto* fit = child<QToolButton>("fit_width_button");
        auto* canvas = child<QWidget>("page_canvas");
        // The page fills the view's width, the scroll bar's room aside.
        QVERIFY(view->fits_width());
        QVERIFY(fit->isChecked());
        // Compared again on every try: the viewport narrows once the scroll bar shows, and
        // the page follows it a moment later on a busy machine.
        QTRY_COMPARE(canvas->width(), scroll()->viewport()->width());
        QVERIFY(scroll()->verticalScrollBar()->isVisible());
        QVERIFY(!scroll()->horizontalScrollBar()->isVisible());
        const double fitted = view->zoom();
        QCOMPARE(child<QLabel>("zoom_label")->text(), zoom_label(fitted));

        QTest::mouseClick(child<QToolButton>("zoom_in_button"), Qt::LeftButton);
        QCOMPARE(view->zoom(), zoom_in(fitted));
        QVERIFY(!view->fits_width());
        QVERIFY(!fit->isChecked());
        QCOMPARE(canvas->size(), shown_size(QSize(1240, 1753), RENDER_DPI, view->zoom()));
        QCOMPARE(child<QLabel>("zoom_label")->text(), zoom_label(view->zoom()));
        // A zoom of its own stays when the view is resized.
        const double zoomed = view->zoom();
        view->resize(600, 640);
        QTRY_COMPARE(scroll()->width(), 600);
        QCOMPARE(view->zoom(), zoomed);

        QTest::mouseClick(child<QToolButton>("zoom_out_button"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>("zoom_out_button"), Qt::LeftButton);
        QCOMPARE(view->zoom(), zoom_out(zoom_out(zoomed)));
        QTest::mouseClick(fit, Qt::LeftButton);
        QVERIFY(view->fits_width());
        QVERIFY(fit->isChecked());
        QCOMPARE(canvas->width(), scroll()->viewport()->width());
        // Fitted, the page follows the view's width.
        view->resize(440, 640);
        QTRY_COMPARE(scroll()->width(), 440);
        QCOMPARE(canvas->width(), scroll()->viewport()->width());
        QVERIFY(view->zoom() < fitted);

        // The buttons stop at the last steps.
        for (int i = 0; i < 20; ++i) {
            view->zoom_in();
        }
        QCOMPARE(view->zoom(), ZOOM_STEPS.back());
        QVERIFY(!child<QToolButton>("zoom_in_button")->isEnabled());
        for (int i = 0; i < 20; ++i) {
            view->zoom_out();
        }
        QCOMPARE(view->zoom(), ZOOM_STEPS.front());
        QVERIFY(!child<QToolButton>("zoom_out_button")->isEnabled());
        QVERIFY(child<QToolButton>("zoom_in_button")->isEnabled());
        QCOMPARE(pdf.renders->load(), 1);
    }

    void a_place_is_shown_and_outlined() {
        FakePdf pdf;
        PageView* view = open_view(pdf);
        QTRY_VERIFY(!view->is_rendering());
        view->zoom_in();
        view->zoom_in();
        // A line near the foot of page 3, in pixels of a 300 dpi OCR image.
        const QRect line(300, 3000, 1200, 50);
        view->show_place(3, line, 300);
        QCOMPARE(view->page(), 3);
        QVERIFY(view->place().has_value());
        QTRY_VERIFY(!view->is_rendering());
        QVERIFY(view->shown_image() != nullptr);
        // Worked out again on every try: the canvas and the viewport settle their sizes
        // (a scroll bar coming or going) after the page is drawn.
        const auto expected = [&] {
            return scroll_to_show(shown_box(line, 300, view->zoom()), scroll()->viewport()->size(),
                                  child<QWidget>("page_canvas")->size());
        };
        QTRY_COMPARE(scrolled_to(), expected());
        QVERIFY(expected().y() > 0);

        // On the page shown, a place scrolls at once.
        view->show_place(3, QRect(300, 200, 600, 50), 300);
        QTRY_COMPARE(scrolled_to().y(), 0);
        QCOMPARE(view->place()->box, QRect(300, 200, 600, 50));
        QCOMPARE(view->place()->dpi, 300);

        view->clear_place();
        QVERIFY(!view->place());
        // Places that are none are not shown.
        view->show_place(0, line, 300);
        view->show_place(2, line, 0);
        QVERIFY(!view->place());
        QCOMPARE(view->page(), 3);
    }

    void pages_that_cannot_be_drawn_are_told() {
        FakePdf pdf;
        pdf.failing_page = 2;
        PageView* view = open_view(pdf);
        QTRY_VERIFY(!view->is_rendering());
        view->next_page();
        QTRY_VERIFY(!view->is_rendering());
        QVERIFY(view->shown_image() == nullptr);
        QCOMPARE(view->notice(),
                 QStringLiteral("Stránku nelze zobrazit: stránku 2 nelze vykreslit"));
        // The other pages still show; the failing one is not tried again.
        view->next_page();
        QTRY_VERIFY(!view->is_rendering());
        QVERIFY(view->shown_image() != nullptr);
        view->previous_page();
        QVERIFY(!view->is_rendering());
        QCOMPARE(pdf.renders->load(), 3);

        FakePdf unreadable;
        unreadable.pages = std::nullopt;
        view = open_view(unreadable);
        QTRY_VERIFY(!view->is_rendering());
        QCOMPARE(view->notice(), QStringLiteral("Stránku nelze zobrazit: PDF nelze otevřít."));
        QCOMPARE(view->page_count(), 0);
        QCOMPARE(unreadable.renders->load(), 0);
        for (const char* name : {"previous_page_button", "next_page_button", "zoom_in_button",
                                 "zoom_out_button", "fit_width_button"}) {
            QVERIFY2(!child<QToolButton>(name)->isEnabled(), name);
        }
        QCOMPARE(child<QLabel>("page_label")->text(), QStringLiteral("Strana – / –"));
    }
};

QTEST_MAIN(PageViewTest)
#include "page_view_test.moc"
