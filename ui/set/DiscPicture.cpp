#include "ui/set/DiscPicture.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>
#include <array>

#include "text/Quantity.h"

namespace discplan {

namespace {

using Part = DiscPicture::Part;

constexpr std::array<Part, 5> kLegendParts{Part::Video, Part::Audio, Part::Multiplexing,
                                           Part::Authoring, Part::Free};

// A swatch and its name, in the legend.
struct Swatch {
    int side = 0;
    int gap = 0;
};

Swatch SwatchFor(const QFontMetrics &metrics) {
    return {metrics.height() * 3 / 4, metrics.height() / 2};
}

// Sizes as every other window and the command write them.
QString Megabytes(std::int64_t bytes) {
    return QString::fromStdString(text::Megabytes(bytes).Local());
}

}  // namespace

QString DescribeBudget(int disc, const handoff::DiscBudget &budget) {
    const QString parts =
        // TRANSLATORS: what a screen reader says of a disc's picture. %1 is the disc's number,
        // %2 ... %5 sizes such as "4012.3 MB".
        DiscPicture::tr("Disc %1: video %2, audio %3, multiplexing %4, authoring %5")
            .arg(disc)
            .arg(Megabytes(budget.videoBytes), Megabytes(budget.audioBytes),
                 Megabytes(budget.multiplexingBytes), Megabytes(budget.authoringBytes));
    const std::int64_t left = budget.LeftBytes();
    if (left < 0) {
        // TRANSLATORS: %1 is the sentence before ("Disc 1: video ..."), %2 the size by which
        // the disc's image is larger than the disc.
        return DiscPicture::tr("%1, %2 over the disc").arg(parts, Megabytes(-left));
    }
    // TRANSLATORS: %1 is the sentence before ("Disc 1: video ..."), %2 the size left free.
    return DiscPicture::tr("%1, %2 free").arg(parts, Megabytes(left));
}

DiscPicture::DiscPicture(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A scroll area squeezes its contents below their hints; the text under the bar needs it.
    setMinimumHeight(sizeHint().height());
}

void DiscPicture::SetBudget(int disc, const handoff::DiscBudget &budget) {
    m_disc = disc;
    m_budget = budget;
    Describe();
    update();
}

void DiscPicture::Describe() {
    setAccessibleName(tr("Disc %1").arg(m_disc));
    setAccessibleDescription(DescribeBudget(m_disc, m_budget));
    setToolTip(accessibleDescription());
}

QColor DiscPicture::ColorOf(Part part, const QPalette &palette) {
    // Hues that keep apart from each other and from both a light and a dark window.
    switch (part) {
        case Part::Video:
            return QColor(0x3a, 0x7b, 0xd5);
        case Part::Audio:
            return QColor(0x2e, 0x9e, 0x5b);
        case Part::Multiplexing:
            return QColor(0xe0, 0x9a, 0x1f);
        case Part::Authoring:
            return QColor(0x9b, 0x59, 0xb6);
        case Part::Free:
            return palette.color(QPalette::Base);
        case Part::Over:
            return QColor(0xd9, 0x30, 0x25);
    }
    return {};
}

QString DiscPicture::NameOf(Part part) {
    switch (part) {
        case Part::Video:
            return tr("Video");
        case Part::Audio:
            return tr("Audio");
        case Part::Multiplexing:
            // TRANSLATORS: a part of a disc's picture: what the container format adds to the
            // video and audio.
            return tr("Multiplexing");
        case Part::Authoring:
            // TRANSLATORS: a part of a disc's picture: the disc's file system and menus.
            return tr("Authoring");
        case Part::Free:
            return tr("Free");
        case Part::Over:
            return tr("Over the disc");
    }
    return {};
}

QSize DiscPicture::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.averageCharWidth() * 60, metrics.height() * 5};
}

QSize DiscPicture::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.averageCharWidth() * 20, metrics.height() * 5};
}

void DiscPicture::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        setMinimumHeight(sizeHint().height());
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

int DiscPicture::BarScale::X(double bytes) const {
    return bar.left() + static_cast<int>(bytes / whole * (bar.width() - 1) + 0.5);
}

DiscPicture::BarScale DiscPicture::Scale() const {
    const int line = fontMetrics().height();
    BarScale scale;
    // The bar, with room above for the image's mark and below for what is left.
    // The outline is drawn one pixel right of and below its rectangle: room is kept for it.
    scale.bar = QRect(1, line / 2 + 2, width() - 4, line * 2);
    const double disc = static_cast<double>(std::max<std::int64_t>(m_budget.discBytes, 1));
    scale.whole = std::max(disc, static_cast<double>(m_budget.imageBytes));
    scale.discEdge = scale.X(disc);
    return scale;
}

// The parts side by side from the left, each with its size where it has room; red past the
// disc's edge.
void DiscPicture::DrawParts(QPainter &painter, const BarScale &scale) const {
    const QFontMetrics metrics = fontMetrics();
    const QRect &bar = scale.bar;
    struct Span {
        Part part;
        std::int64_t bytes;
    };
    const std::array<Span, 4> spans{{{Part::Video, m_budget.videoBytes},
                                     {Part::Audio, m_budget.audioBytes},
                                     {Part::Multiplexing, m_budget.multiplexingBytes},
                                     {Part::Authoring, m_budget.authoringBytes}}};
    painter.fillRect(QRect(bar.topLeft(), QPoint(scale.discEdge, bar.bottom())),
                     ColorOf(Part::Free, palette()));
    double start = 0;
    for (const Span &span : spans) {
        const double end = start + static_cast<double>(std::max<std::int64_t>(span.bytes, 0));
        const QRect part(QPoint(scale.X(start), bar.top()), QPoint(scale.X(end) - 1, bar.bottom()));
        painter.fillRect(part, ColorOf(span.part, palette()));
        const QString figure = Megabytes(span.bytes);
        if (metrics.horizontalAdvance(figure) + metrics.height() < part.width()) {
            painter.setPen(Qt::white);
            painter.drawText(part, Qt::AlignCenter, figure);
        }
        start = end;
    }
    // Past the disc's edge: red, hatched, whatever its part.
    if (m_budget.LeftBytes() < 0) {
        const QRect over(QPoint(scale.discEdge, bar.top()), bar.bottomRight());
        painter.fillRect(over, ColorOf(Part::Over, palette()));
        painter.fillRect(over, QBrush(QColor(255, 255, 255, 110), Qt::BDiagPattern));
    }
}

// The disc's outline, and the image's edge with its mark above the bar.
void DiscPicture::DrawEdges(QPainter &painter, const BarScale &scale) const {
    const QRect &bar = scale.bar;
    const int line = fontMetrics().height();
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(QPen(ink, 1));
    painter.drawRect(QRect(bar.topLeft(), QPoint(scale.discEdge, bar.bottom())));
    const int imageEdge = scale.X(static_cast<double>(m_budget.imageBytes));
    painter.setPen(QPen(ink, 2));
    painter.drawLine(imageEdge, bar.top() - line / 3, imageEdge, bar.bottom() + line / 3);
    QPainterPath arrow;
    arrow.moveTo(imageEdge - line / 3, bar.top() - line / 2);
    arrow.lineTo(imageEdge + line / 3, bar.top() - line / 2);
    arrow.lineTo(imageEdge, bar.top() - line / 6);
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(arrow, ink);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// What is left, or what must go, under the bar's right end.
void DiscPicture::DrawLeft(QPainter &painter, const BarScale &scale) const {
    const int line = fontMetrics().height();
    const std::int64_t left = m_budget.LeftBytes();
    // TRANSLATORS: under a disc's picture; %1 is a size such as "35.2 MB".
    const QString words = left < 0 ? tr("%1 over the disc").arg(Megabytes(-left))
                                   : tr("%1 free").arg(Megabytes(left));
    const QRect under(scale.bar.left(), scale.bar.bottom() + line / 3, scale.bar.width(),
                      line + line / 3);
    painter.setPen(left < 0 ? ColorOf(Part::Over, palette())
                            : palette().color(QPalette::WindowText));
    QFont font = painter.font();
    font.setBold(left < 0);
    painter.setFont(font);
    painter.drawText(under, Qt::AlignRight | Qt::AlignVCenter, words);
}

void DiscPicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const BarScale scale = Scale();
    DrawParts(painter, scale);
    DrawEdges(painter, scale);
    DrawLeft(painter, scale);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

DiscLegend::DiscLegend(QWidget *parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QStringList names;
    for (Part part : kLegendParts) {
        names << DiscPicture::NameOf(part);
    }
    // TRANSLATORS: the legend's name of the mark where the disc's predicted image ends.
    names << DiscPicture::tr("Image's edge");
    setAccessibleName(tr("Legend"));
    setAccessibleDescription(names.join(QStringLiteral(", ")));
}

QSize DiscLegend::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    const Swatch swatch = SwatchFor(metrics);
    for (Part part : kLegendParts) {
        width += swatch.side + swatch.gap / 2 +
                 metrics.horizontalAdvance(DiscPicture::NameOf(part)) + swatch.gap * 2;
    }
    width += swatch.side + metrics.horizontalAdvance(DiscPicture::tr("Image's edge"));
    return {width, metrics.height() + 4};
}

int DiscLegend::heightForWidth(int width) const {
    return const_cast<DiscLegend *>(this)->Layout(width, false);
}

void DiscLegend::paintEvent(QPaintEvent *) {
    Layout(width(), true);
}

// Lays the entries out in lines as wide as `width`; draws them when asked. Returns the height.
int DiscLegend::Layout(int width, bool draw) {
    const QFontMetrics metrics = fontMetrics();
    const Swatch swatch = SwatchFor(metrics);
    const int line = metrics.height() + 4;
    std::optional<QPainter> painter;
    if (draw) {
        painter.emplace(this);
    }
    int xAt = 0;
    int yAt = 0;
    const auto entry = [&](const QString &name, const std::function<void(QRect)> &mark) {
        const int wide = swatch.side + swatch.gap / 2 + metrics.horizontalAdvance(name);
        if (xAt > 0 && xAt + wide > width) {
            xAt = 0;
            yAt += line;
        }
        if (painter) {
            mark(QRect(xAt, yAt + (line - swatch.side) / 2, swatch.side, swatch.side));
            painter->setPen(palette().color(QPalette::WindowText));
            painter->drawText(QRect(xAt + swatch.side + swatch.gap / 2, yAt, wide, line),
                              Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        xAt += wide + swatch.gap * 2;
    };
    for (Part part : kLegendParts) {
        entry(DiscPicture::NameOf(part), [&](QRect box) {
            painter->fillRect(box, DiscPicture::ColorOf(part, palette()));
            painter->setPen(palette().color(QPalette::WindowText));
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        });
    }
    entry(DiscPicture::tr("Image's edge"), [&](QRect box) {
        painter->setPen(QPen(palette().color(QPalette::WindowText), 2));
        painter->drawLine(box.center().x(), box.top(), box.center().x(), box.bottom());
    });
    return yAt + line;
}

}  // namespace discplan
