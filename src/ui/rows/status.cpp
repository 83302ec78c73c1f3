/*
 * Turns status strings into lamps, each a colour key with a label, and draws them as round or
 * square lamps, words, chips and bars. The mapping functions choose the key; the widgets keep it
 * and look up its colours in the theme at each paint, so a theme change needs only a repaint.
 * Shared static painters do the drawing for the widgets and can also serve callers that hold just
 * a QPainter. The count pills, group title and switcher follow the same pattern: size from the
 * measured text, paint from the current theme.
 */
#include "ui/rows/status.h"

#include "core/fixed_colors.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon.h"
#include "ui/kit/metrics.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

// ---- lamps -------------------------------------------------------------

QString lampIcon(const QString &key) {
    static const QList<QPair<QString, QString>> icons = {
        {"working", "play_arrow"}, {"waiting", "hourglass_empty"}, {"hold", "pause"},      {"late", "priority_high"},
        {"done", "check"},         {"rejected", "close"},          {"cancelled", "close"}, {"off", "remove"},
    };
    for (const auto &[k, icon] : icons)
        if (k == key) return icon;
    return QStringLiteral("radio_button_unchecked");
}

Lamp taskLampOf(const QString &status, TaskLampOptions o) {
    // Lateness replaces only a task that is still to be done or in progress. A late task that is
    // submitted or on hold keeps its own lamp.
    if (o.late && (status == "todo" || status == "in_progress")) return {"late", "Late"};
    if (status == "in_progress") return {"working", "Working"};
    if (status == "submitted") return {"waiting", o.forMe ? "Waiting for your check" : "Waiting"};
    if (status == "on_hold") return {"hold", "On hold"};
    if (status == "done") return {"done", "Done"};
    if (status == "cancelled") return {"cancelled", "Cancelled"};
    return {"todo", "Not started"};
}

// Three statuses share the "waiting" colour and are told apart by their labels alone. An unknown
// status falls through to "Cancelled".
Lamp purchaseLampOf(const QString &status) {
    if (status == "requested") return {"waiting", "Waiting"};
    if (status == "returned") return {"waiting", "Sent back"};
    if (status == "approved") return {"waiting", "To order"};
    if (status == "ordered") return {"working", "Ordered"};
    if (status == "received") return {"done", "Received"};
    if (status == "rejected") return {"rejected", "Rejected"};
    return {"cancelled", "Cancelled"};
}

Lamp stepLampOf(const QString &state, bool started, StepLampOptions o) {
    if (state == "finished") return {"done", o.checked ? "Checked" : "Done"};
    if (state == "waiting_check") return {"waiting", "Waiting for check"};
    if (state == "left_out") return {"off", "Left out"};
    // A step in progress that nobody has started yet still reads "Not started"; both conditions
    // are needed for "Working".
    if (state == "in_progress" && started) return {"working", "Working"};
    return {"todo", "Not started"};
}

// ---- glyphs ------------------------------------------------------------

void paintGlyph(QPainter &p, const QRectF &rect, const QString &name, qreal size, const QColor &color) {
    paintIcon(p, rect, name, size, color);
}

Glyph::Glyph(const QString &name, qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), name_(name), size_(size), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A fractional size is rounded up so that the glyph is not cut: 14.5 asks for 15 by 15.
QSize Glyph::sizeHint() const {
    const int s = int(std::ceil(size_));
    return {s, s};
}

void Glyph::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    // Without a colour function the glyph is drawn in ink. With one, it is called at every paint
    // and so sees the current theme.
    paintGlyph(p, QRectF(rect()), name_, size_, color_ ? color_(z) : z.ink);
}

// ---- wrapping line -----------------------------------------------------

QWidget *wrapLine(const QList<QWidget *> &items, int hGap, int vGap) {
    // The widget is returned without a parent, so the caller must put it into a layout or give it
    // one. Null items are skipped, which lets callers list optional parts directly.
    auto *w = new QWidget;
    auto *flow = new FlowLayout(w, hGap, vGap);
    for (QWidget *item : items)
        if (item) flow->addWidget(item);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
    return w;
}

// ---- StatusLamp --------------------------------------------------------

namespace {
const QString kStamp = QStringLiteral("approval");

// These two keys are drawn as an empty outline instead of a filled shape. Both the icon choice and
// the painting ask here, so they stay in step.
bool isOutlinedKey(const QString &key) { return key == "todo" || key == "off"; }
} // namespace

StatusLamp::StatusLamp(const QString &key, qreal size, bool square, QWidget *parent)
    : QWidget(parent), key_(key), size_(size), square_(square) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(key);
}

bool StatusLamp::outlined() const { return isOutlinedKey(key_); }

QString StatusLamp::iconNameOf(const QString &key, bool square) {
    // A round outlined lamp has no icon, hence the empty name. A square one carries the stamp, as
    // does a square lamp that waits; every other case uses the common icon table.
    if (isOutlinedKey(key)) return square ? kStamp : QString();
    if (square && key == "waiting") return kStamp;
    return lampIcon(key);
}

QString StatusLamp::iconName() const { return iconNameOf(key_, square_); }

QSize StatusLamp::sizeHint() const {
    const int s = int(std::ceil(size_));
    return {s, s};
}

void StatusLamp::paintAt(QPainter &p, const QRectF &box, const QString &key, bool square, const QColor &strong) {
    // Corner and glyph sizes come from the width alone, so the box should be square. For a box of
    // 32 the corners are 7.04 and the glyph of a filled lamp 17.6.
    const qreal size = box.width();
    const bool outlined = isOutlinedKey(key);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (square)
        path.addRoundedRect(outlined ? box.adjusted(1, 1, -1, -1) : box, 0.22 * size, 0.22 * size);
    else
        path.addEllipse(outlined ? box.adjusted(1, 1, -1, -1) : box);
    if (outlined) {
        p.setPen(QPen(strong, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // iconNameOf gives no icon for a round outlined lamp, so only the square one paints a
        // glyph here.
        if (square) paintGlyph(p, box, iconNameOf(key, square), 0.5 * size, strong);
    } else {
        p.fillPath(path, strong);
        paintGlyph(p, box, iconNameOf(key, square), 0.55 * size, fixedColors::onStrong());
    }
    p.restore();
}

void StatusLamp::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintAt(p, QRectF(0, 0, size_, size_), key_, square_, zdc(this).lamp(key_).strong);
}

// ---- StatusWord --------------------------------------------------------

Ts StatusWord::styleOf(const Lamp &lamp, qreal size) {
    // The key is copied because the colour function outlives the lamp reference. The line height
    // keeps the ratio 20 to 14, so a size of 21 gets a line of 30.
    const QString key = lamp.key;
    return ts([key](const ZdColors &z) { return z.lamp(key).text; }, size * 20.0 / 14.0, size, 600);
}

StatusWord::StatusWord(const Lamp &lamp, qreal size, QWidget *parent) : ZdText(lamp.label, {}, parent), lamp_(lamp) {
    setStyle(styleOf(lamp, size));
    setWrap(false);
}

// ---- StatusChip / KindChip ---------------------------------------------

namespace {
struct ChipMetrics {
    int height, pad, icon, gap;
    qreal text;
};
// The values follow the field order of ChipMetrics: height, side padding, icon, gap, then text
// size.
ChipMetrics chipMetrics(bool big) { return big ? ChipMetrics{32, 12, 17, 6, 15} : ChipMetrics{26, 8, 15, 5, 13}; }

// A small chip whose label measures 40 needs 16 + 15 + 5 + 40 = 76. paintChip uses the same
// paddings and font; if the two differed, a chip at its natural width could cut its own label.
int chipWidth(const ChipMetrics &m, const QString &label) {
    const QFontMetricsF fm(zdFont(m.text, 600));
    return 2 * m.pad + m.icon + m.gap + int(std::ceil(fm.horizontalAdvance(label)));
}

void paintChip(QPainter &p, const QRect &rect, const ChipMetrics &m, const QString &icon, const QString &label,
               const QColor &face, const QColor *border, const QColor &ink) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 1 wide pen is centred on its path, so the half-pixel inset puts the border on whole pixels
    // and inside the rectangle. Without a border the face fills everything.
    const QRectF r = border ? QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect);
    path.addRoundedRect(r, 6, 6);
    p.fillPath(path, face);
    if (border) {
        p.setPen(QPen(*border, 1));
        p.drawPath(path);
    }
    // x is counted from the left edge of the rectangle, which need not be at 0 when several chips
    // are drawn with one painter.
    qreal x = m.pad;
    paintGlyph(p, QRectF(rect.x() + x, rect.y() + (rect.height() - m.icon) / 2.0, m.icon, m.icon), icon, m.icon, ink);
    x += m.icon + m.gap;
    const QFont font = zdFont(m.text, 600);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(ink);
    // In a small chip x is now 8 + 15 + 5 = 28. At a width of 76 this leaves 76 - 28 - 8 = 40 for
    // the label; when less is left, the label is elided, and the clamp stops the room from going
    // negative.
    const QString shown = fm.elidedText(label, Qt::ElideRight, qMax(0.0, rect.width() - x - m.pad));
    // drawText takes the baseline, not the top. With a height of 26, an ascent of 13 and a descent
    // of 4, the baseline lies at 4.5 + 13 = 17.5.
    p.drawText(QPointF(rect.x() + x, rect.y() + (rect.height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent()),
               shown);
    p.restore();
}

void paintChip(QWidget *w, const ChipMetrics &m, const QString &icon, const QString &label, const QColor &face,
               const QColor *border, const QColor &ink) {
    QPainter p(w);
    paintChip(p, w->rect(), m, icon, label, face, border, ink);
}
} // namespace

StatusChip::StatusChip(const Lamp &lamp, bool big, QWidget *parent) : QWidget(parent), lamp_(lamp), big_(big) {
    setFixedHeight(chipMetrics(big).height);
    // Maximum lets the chip shrink below its natural width but not grow beyond it, so spare room
    // in a row stays outside the chip.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(lamp.label);
}

QSize StatusChip::sizeHint() const {
    const ChipMetrics m = chipMetrics(big_);
    return {chipWidth(m, lamp_.label), m.height};
}

// Only the icon and the side paddings are kept, 31 for a small chip; at that width the label has
// no room left.
QSize StatusChip::minimumSizeHint() const {
    const ChipMetrics m = chipMetrics(big_);
    return {2 * m.pad + m.icon, m.height};
}

void StatusChip::paintEvent(QPaintEvent *) {
    const LampColors c = zdc(this).lamp(lamp_.key);
    // The null border makes this a plain tinted chip, unlike the kind chip with its outline.
    paintChip(this, chipMetrics(big_), lamp_.icon(), lamp_.label, c.tint, nullptr, c.text);
}

KindChip::KindChip(const QString &label, const QString &icon, QWidget *parent)
    : QWidget(parent), label_(label), icon_(icon) {
    setFixedHeight(fixedHeight);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
}

int KindChip::widthOf(const QString &label) {
    // A list shows the same two or three labels in many rows: each is measured once per font generation.
    static QHash<QString, int> widths;
    // The cache is shared by all kind chips. Widths measured with earlier fonts would be wrong
    // after a change, so a new generation empties it before the lookup.
    static int generation = -1;
    if (generation != fontsGeneration()) {
        widths.clear();
        generation = fontsGeneration();
    }
    auto it = widths.constFind(label);
    if (it == widths.constEnd()) it = widths.insert(label, chipWidth(chipMetrics(false), label));
    return *it;
}
// This is the padding, icon and padding of the small ChipMetrics written out; it has to change
// along with them.
int KindChip::minimumWidth() { return 8 + 15 + 8; }

QSize KindChip::sizeHint() const { return {widthOf(label_), fixedHeight}; }
QSize KindChip::minimumSizeHint() const { return {minimumWidth(), fixedHeight}; }

// The colours are passed in, so a chip can be drawn where no KindChip widget exists. They are
// neutral and do not depend on the label.
void KindChip::paintAt(QPainter &p, const QRect &rect, const QString &label, const QString &icon, const ZdColors &z) {
    paintChip(p, rect, chipMetrics(false), icon, label, z.surface, &z.outline, z.inkSoft);
}

void KindChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintAt(p, rect(), label_, icon_, zdc(this));
}

// ---- counts ------------------------------------------------------------

namespace {
// A pill is never narrower than it is high. With a height of 18 and a padding of 5, a digit 6 wide
// needs only 16 and gets 18, which the rounded ends turn into a circle.
QSize pillSize(const QString &text, qreal textSize, int height, int pad) {
    const QFontMetricsF fm(zdFont(textSize, 600));
    return {qMax(height, 2 * pad + int(std::ceil(fm.horizontalAdvance(text)))), height};
}

void paintPillOn(QPainter &p, const QRectF &rect, const QString &text, qreal textSize, const QColor &face,
                 const QColor &ink) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half the height as radius makes the short ends full half circles.
    const qreal r = rect.height() / 2.0;
    path.addRoundedRect(rect, r, r);
    p.fillPath(path, face);
    p.setFont(zdFont(textSize, 600));
    p.setPen(ink);
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

void paintPill(QWidget *w, const QString &text, qreal textSize, const QColor &face, const QColor &ink) {
    QPainter p(w);
    paintPillOn(p, QRectF(w->rect()), text, textSize, face, ink);
}
} // namespace

// Draws a badge without a CountBadge widget, taking the theme from another one. The text is
// painted as given, so a caller that wants the "99+" limit must pass it through textOf first.
void CountBadge::paintAt(QPainter &p, const QRect &rect, const QString &text, const QWidget *themeFrom) {
    const ZdColors &z = zdc(themeFrom);
    paintPillOn(p, QRectF(rect), text, 11, z.danger, z.surface);
}

// 99 is still written out; 100 is the first count shown as "99+".
QString CountBadge::textOf(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

CountBadge::CountBadge(int count, QWidget *parent) : QWidget(parent), text_(textOf(count)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QSize CountBadge::sizeHint() const { return pillSize(text_, 11, 18, 5); }

void CountBadge::paintEvent(QPaintEvent *) {
    const ZdColors &z = zdc(this);
    paintPill(this, text_, 11, z.danger, z.surface);
}

// Unlike the badge, the dot has no upper limit: 250 is shown in full and widens the pill.
CountDot::CountDot(int count, QWidget *parent) : QWidget(parent), text_(QString::number(count)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QSize CountDot::sizeHint() const { return pillSize(text_, 12, 22, 6); }

void CountDot::paintEvent(QPaintEvent *) {
    const ZdColors &z = zdc(this);
    paintPill(this, text_, 12, z.inverse, z.onInverse);
}

// ---- GroupTitle --------------------------------------------------------

GroupTitle::GroupTitle(const QString &title, std::optional<int> count, QWidget *trailing, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(0);
    title_ = new ZdText(title, ts(role(&ZdColors::ink), 24, 18, 600));
    // The title keeps its natural width so the count sits right after it; it
    // wraps only when the row is too narrow.
    QSizePolicy sp(QSizePolicy::Maximum, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    title_->setSizePolicy(sp);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    // A count of 0 still shows a dot; only an absent count leaves it out.
    if (count) {
        row->addSpacing(10);
        dot_ = new CountDot(*count);
        row->addWidget(dot_, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width, which keeps the count next to the title and moves the
    // trailing widget to the right edge. Adding that widget to the row also makes it a child of
    // this one.
    row->addStretch(1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

// ---- LampBar -----------------------------------------------------------

QList<LampBar::Segment> LampBar::segmentsOf(int total, int done, int working, int waiting) {
    QList<Segment> out;
    if (total <= 0) return out;
    // The rest is what none of the three counts covers: 8 steps with 3 done, 2 working and 1
    // waiting leave 2. Counts that add up to more than the total would make it negative, so it is
    // clamped to 0. The sum is done in 64 bits to avoid overflow.
    const qint64 rest = qBound(qint64(0), qint64(total) - done - working - waiting, qint64(total));
    // The list order is the drawing order from left to right, and the empty key marks the rest.
    // Counts of zero or less are dropped, so they take up no gap either.
    for (const Segment &s : {Segment{"done", done}, Segment{"working", working}, Segment{"waiting", waiting},
                             Segment{QString(), int(rest)}})
        if (s.count > 0) out.append(s);
    return out;
}

LampBar::LampBar(int total, int done, int working, int waiting, qreal height, QWidget *parent)
    : QWidget(parent), segments_(segmentsOf(total, done, working, waiting)), height_(height) {
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LampBar::sizeHint() const { return {120, int(std::ceil(height_))}; }
QSize LampBar::minimumSizeHint() const { return {0, int(std::ceil(height_))}; }

QList<QRectF> LampBar::segmentRects(qreal width) const {
    QList<QRectF> out;
    qint64 sum = 0;
    for (const Segment &s : segments_) sum += s.count;
    // Without segments there is no sum to divide by, and the gap count below would be -1.
    if (sum <= 0) return out;
    // The gaps of 2 are taken off first and the remainder is shared by count. At a width of 120
    // with counts 3, 2, 1 and 2, the room is 114 and the widths are 42.75, 28.5, 14.25 and 28.5,
    // so the last segment ends at 120.
    const qreal room = qMax(0.0, width - 2.0 * (segments_.size() - 1));
    qreal x = 0;
    for (const Segment &s : segments_) {
        const qreal w = room * s.count / qreal(sum);
        out.append(QRectF(x, 0, w, height_));
        x += w + 2;
    }
    return out;
}

void LampBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    QPainterPath clip;
    // The clip rounds only the outer ends of the bar; the segments inside are plain rectangles
    // with straight edges at the gaps.
    clip.addRoundedRect(QRectF(0, 0, width(), height_), height_ / 2, height_ / 2);
    p.setClipPath(clip);
    // A project with no steps still shows an empty track instead of nothing.
    if (segments_.isEmpty()) {
        p.fillRect(QRectF(0, 0, width(), height_), z.fill);
        return;
    }
    const QList<QRectF> rects = segmentRects(width());
    for (int i = 0; i < rects.size(); ++i) {
        // segmentRects returns one rectangle for each segment in the same order, so one index
        // serves both lists.
        const QString &key = segments_[i].key;
        p.fillRect(rects[i], key.isEmpty() ? z.fill : z.lamp(key).strong);
    }
}

// ---- Switcher ----------------------------------------------------------

namespace {
// One choice of the switcher. It paints a raised face only when selected; otherwise the switcher's
// own track shows through behind the label.
class SwitchSegment : public ZdTappable {
public:
    SwitchSegment(const QString &label, bool selected, QWidget *parent) : ZdTappable(parent), label_(label) {
        setShapeRadius(9);
        setSelectedState(selected);
        setAccessibleName(label);
        // Ignoring the hinted width, together with the equal stretch in the switcher's row, gives
        // all segments the same width however long their labels are.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override {
        // Measured in the heavier weight of the selected state. The 16 added is the 8 on each side
        // that paintFace leaves free around the label.
        const QFontMetricsF fm(zdFont(15, 600));
        return {int(std::ceil(fm.horizontalAdvance(label_))) + 16, 40};
    }
    QSize minimumSizeHint() const override { return {0, 40}; }

protected:
    void paintFace(QPainter &p) override {
        const ZdColors &z = zdc(this);
        const bool on = selectedState();
        if (on) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
            p.fillPath(path, z.surface);
            p.setPen(QPen(z.line, 1));
            p.drawPath(path);
        }
        const QFont font = zdFont(15, on ? 600 : 500);
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(on ? z.ink : z.inkSoft);
        // The label is elided to the same width it is centred in, so a long one ends in an
        // ellipsis before it meets the segment's edge.
        p.drawText(QRectF(rect()).adjusted(8, 0, -8, 0), Qt::AlignCenter,
                   fm.elidedText(label_, Qt::ElideRight, qMax(0, width() - 16)));
    }

private:
    QString label_;
};
} // namespace

Switcher::Switcher(Items items, QVariant selected, std::function<void(const QVariant &)> onPick, QWidget *parent)
    : QWidget(parent) {
    // The row's margins of 4 leave a rim of the track visible around the segments.
    setFixedHeight(metric::switcher);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        const bool on = items[i].first == selected;
        // Only the first item that equals the selected value is lit. With values a, b, b and b
        // selected, the index stays at 1 and the third segment is drawn as not selected.
        if (on && selectedIndex_ < 0) selectedIndex_ = i;
        auto *seg = new SwitchSegment(items[i].second, on && selectedIndex_ == i, this);
        // The value and the callback are copied into the handler, because the items are gone once
        // the constructor returns. A tap only reports the value; the handler does not move the
        // highlight. An empty callback is allowed and makes the tap do nothing.
        const QVariant value = items[i].first;
        seg->setOnTap([onPick, value] {
            if (onPick) onPick(value);
        });
        row->addWidget(seg, 1);
        segments_.append(seg);
    }
}

void Switcher::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, zdc(this).fill);
}
