#include "ui/kit/text.h"

#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStringTokenizer>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

// The most characters one line holds at any width a window gets (a line of
// the narrowest glyphs across a 4K screen). A text is measured, broken and
// elided only as far as its lines can show: a paragraph longer than this is
// taken as wider than any line without being measured, a text of n lines at
// most is broken from its first n such lines, one line from one. So a long
// text costs what it shows, however long it is.
constexpr qsizetype kLineChars = 1000;

// No glyph of the font is narrower than this: 0.4 of its average.
qreal leastAdvance(const QFont &font) {
    // Layouts ask for heights often: the font's average is looked up once per
    // face and size while the fonts stay the same.
    struct Known {
        QString family;
        qreal size;
        int weight;
        qreal least;
    };
    static thread_local std::vector<Known> known;
    static thread_local int generation = -1;
    if (generation != fontsGeneration()) {
        known.clear();
        generation = fontsGeneration();
    }
    const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const QString family = font.family();
    qreal least = 0;
    for (const Known &k : known)
        if (k.size == size && k.weight == font.weight() && k.family == family) least = k.least;
    if (least <= 0) {
        least = qMax<qreal>(1, 0.4 * QFontMetricsF(font).averageCharWidth());
        known.push_back({family, size, font.weight(), least});
    }
    return least;
}

// The most characters one line of `width` can hold in the font.
qsizetype perLineAt(const QFont &font, int width) {
    const qreal least = leastAdvance(font);
    return qBound<qsizetype>(1, qsizetype(qMax(1, width) / least) + 1, kLineChars);
}

// The most characters `lines` lines of `width` can hold, plus one so that a
// cut text ends elided.
QString fitting(const QString &text, const QFont &font, int width, int lines) {
    const qsizetype most = qsizetype(lines) * perLineAt(font, width) + 1;
    return text.size() > most ? text.left(most) : text;
}

qint64 shapedSoFar = 0;
void shaped(qsizetype n) { shapedSoFar += n; }

// How much of a text of `size` characters can show in at most `maxLines` lines
// (0: all of it); one character more than fits, so that a cut text always ends
// elided.
qsizetype shownLength(qsizetype size, int maxLines, bool wrap) {
    const qsizetype most = !wrap ? kLineChars + 1 : maxLines > 0 ? qsizetype(maxLines) * kLineChars + 1 : -1;
    return most >= 0 && size > most ? most : size;
}

QString shownPart(const QString &text, int maxLines, bool wrap) {
    const qsizetype shown = shownLength(text.size(), maxLines, wrap);
    return shown < text.size() ? text.left(shown) : text;
}

// Whether a text fills all its `maxLines` lines at a width and goes on past
// them: its first paragraph holds more than those lines can, whatever its
// characters. Then its height is known without breaking it.
bool fillsItsLines(const QString &text, const QFont &font, int width, int maxLines) {
    if (maxLines <= 0) return false;
    const qsizetype most = qsizetype(maxLines) * perLineAt(font, width);
    if (text.size() <= most) return false;
    const QStringView start = QStringView(text).left(most + 1);
    return !start.contains(u'\n') && !start.contains(QChar::LineSeparator) &&
           !start.contains(QChar::ParagraphSeparator);
}

// What a tooltip offers of a cut text: all of any text a person writes, the
// start of a longer one, so that showing it lays out no more than a long line.
QString tipText(const QString &text) { return text.size() > kLineChars ? text.left(kLineChars) + QChar(0x2026) : text; }

QString elidedLine(const QFontMetricsF &fm, const QString &text, int width) {
    shaped(text.size());
    return fm.elidedText(text, Qt::ElideRight, width);
}

struct Lines {
    QStringList texts; // one per line, the last possibly ellipsised
};

// Shaping a run costs more than its length once it is long, so a paragraph
// is broken a window at a time: a window holds more than one line's worth,
// its lines are taken up to the one that reaches its end, and the next window
// starts there. The breaks come out as one layout of the whole would give.
constexpr qsizetype kLeastWindow = 64;

// A window of about two lines at this width: more shapes more than is shown,
// less needs a second try (the window grows when one line fills it).
qsizetype windowAt(const QFontMetricsF &fm, int width) {
    const qreal average = qMax<qreal>(1, fm.averageCharWidth());
    return qBound<qsizetype>(kLeastWindow, qsizetype(2.5 * qMax(1, width) / average) + 8, kLineChars + 1);
}

// The line elided at a width, shaping no more of it than the line can show.
QString elidedAt(const QFontMetricsF &fm, const QString &text, int width, qsizetype guess) {
    for (qsizetype take = qMax<qsizetype>(guess, 16);; take *= 2) {
        if (take >= text.size()) return elidedLine(fm, text, width);
        const QString part = text.left(take);
        const QString shown = elidedLine(fm, part, width);
        // Cut short of the part: what shows of the whole is the same.
        if (shown != part) return shown;
    }
}

// Breaks the lines of `text` from `pos` (where a line starts) on, shaping
// about `budget` characters (-1: no end) or until `lines` holds `untilLines`
// lines (-1: no end). Returns whether the text's end was reached; `pos` is then
// past it. Breaking a line's start on gives the lines one pass gives: no line
// depends on the ones before it but for where it starts.
bool breakFrom(const QString &text, const QFont &font, int width, qsizetype &pos, qsizetype budget,
               qsizetype untilLines, QStringList &lines) {
    const QFontMetricsF fm(font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qsizetype spent = 0;
    qsizetype window = windowAt(fm, width);
    const auto enough = [&] {
        return (budget >= 0 && spent >= budget) || (untilLines >= 0 && lines.size() >= untilLines);
    };
    while (pos <= text.size()) {
        if (enough()) return false;
        qsizetype end = text.indexOf(u'\n', pos);
        const bool lastParagraph = end < 0;
        if (lastParagraph) end = text.size();
        if (end == pos) {
            // An empty paragraph: its one empty line, and the break that ends it.
            lines << QString() << QString();
            pos = end + 1;
            if (lastParagraph) return true;
            continue;
        }
        const QString part = text.mid(pos, qMin(window, end - pos));
        const bool last = pos + part.size() >= end;
        // No line holds more than kLineChars: a window that long ends a line where it ends.
        const bool widest = part.size() > kLineChars;
        shaped(part.size());
        spent += part.size();
        QTextLayout layout(part, font);
        layout.setTextOption(opt);
        layout.beginLayout();
        qsizetype used = 0;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(qMax(1, width));
            const qsizetype lineEnd = line.textStart() + line.textLength();
            // A line that reaches the window's end may go on past it.
            if (!last && !widest && lineEnd >= part.size()) break;
            lines << part.mid(line.textStart(), line.textLength());
            used = lineEnd;
            if (widest && lineEnd >= part.size()) break;
        }
        layout.endLayout();
        if (used == 0 && !last) {
            // One line holds more than the window (white space hangs at its end).
            window = qMin(window * 2, kLineChars + 1);
            continue;
        }
        pos += qMax<qsizetype>(used, 1);
        window = windowAt(fm, width);
        if (pos >= end) {
            pos = end + 1;
            if (lastParagraph) return true;
        }
    }
    return true;
}

Lines breakLines(const QString &text, const QFont &font, int width, int maxLines) {
    Lines out;
    if (maxLines <= 0) {
        qsizetype pos = 0;
        breakFrom(text, font, width, pos, -1, -1, out.texts);
        return out;
    }
    const QFontMetricsF fm(font);
    const auto full = [&] { return maxLines > 0 && out.texts.size() > maxLines; };
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringList paragraphs = text.split(u'\n');
    for (const QString &para : paragraphs) {
        // One line more than is shown tells that the last one is elided.
        if (full()) break;
        if (para.isEmpty()) {
            // Its one empty line, and the break that ends it.
            out.texts << QString() << QString();
            continue;
        }
        qsizetype at = 0;
        qsizetype window = windowAt(fm, width);
        while (at < para.size() && !full()) {
            const QString part = para.mid(at, window);
            const bool last = at + part.size() >= para.size();
            // No line holds more than kLineChars: a window that long ends a line where it ends.
            const bool widest = part.size() > kLineChars;
            shaped(part.size());
            QTextLayout layout(part, font);
            layout.setTextOption(opt);
            layout.beginLayout();
            qsizetype used = 0;
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid()) break;
                line.setLineWidth(qMax(1, width));
                const qsizetype end = line.textStart() + line.textLength();
                // A line that reaches the window's end may go on past it.
                if (!last && !widest && end >= part.size()) break;
                out.texts << part.mid(line.textStart(), line.textLength());
                used = end;
                if (full()) {
                    out.texts.last() = para.mid(at + line.textStart()); // the rest, for the elision
                    break;
                }
                if (widest && end >= part.size()) break;
            }
            layout.endLayout();
            if (used == 0 && !last) {
                // One line holds more than the window (white space hangs at its end).
                window = qMin(window * 2, kLineChars + 1);
                continue;
            }
            at += qMax<qsizetype>(used, 1);
            window = windowAt(fm, width);
        }
    }
    if (maxLines > 0 && out.texts.size() > maxLines) {
        QString last = out.texts[maxLines - 1];
        for (int i = maxLines; i < out.texts.size(); ++i) last += out.texts[i];
        out.texts = out.texts.mid(0, maxLines);
        // Elided from as much of it as one line can show.
        out.texts.last() = elidedAt(fm, last.simplified(), width, windowAt(fm, width));
    }
    return out;
}

// Lays a text out as one line and gives its natural width. Measured by the
// layout that breaks the lines: the font metrics' advance can come out a
// little narrower, and the text would then wrap at its own natural width.
qreal layOutOneLine(QTextLayout &layout) {
    shaped(layout.text().size());
    qreal width = 0;
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

// The width of a paragraph longer than any line: at least that many of the
// narrowest glyphs, wider than any line a window gets. It is never drawn
// whole, so nothing of it is shaped to know.
qreal cutWidth(const QFont &font) { return qreal(kLineChars) * leastAdvance(font); }

// One line shaped and kept for drawing; `width` gets its natural width.
std::unique_ptr<QTextLayout> shapeLine(const QString &text, const QFont &font, qreal *width = nullptr) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    const qreal natural = layOutOneLine(*layout);
    if (width) *width = natural;
    return layout;
}

// The lines of a wrapping text at a width. At its natural width or wider
// (natural < 0: not known) each paragraph is one line, as breaking it would
// find; an empty paragraph, a forced break inside one, or too many for
// maxLines take the long way. `whole` says which way it went.
QStringList wrappedLines(const QString &text, const QFont &font, int width, int natural, int maxLines,
                         bool *whole = nullptr) {
    if (whole) *whole = false;
    if (natural >= 0 && width >= natural && !text.contains(QChar::LineSeparator) &&
        !text.contains(QChar::ParagraphSeparator)) {
        QStringList paragraphs = text.split(u'\n');
        const bool plain =
            std::none_of(paragraphs.cbegin(), paragraphs.cend(), [](const QString &p) { return p.isEmpty(); });
        if (plain && (maxLines <= 0 || paragraphs.size() <= maxLines)) {
            if (whole) *whole = true;
            return paragraphs;
        }
    }
    return breakLines(maxLines > 0 ? fitting(text, font, width, maxLines) : text, font, width, maxLines).texts;
}

// A text without a line cap and longer than this is broken this much a turn
// at a new width (a few milliseconds): until its last line is known its
// height is guessed from the lines so far, and the window goes on answering.
constexpr qsizetype kBreakStep = 8000;

// The long texts of a window share that step: however many a pane holds (a
// description, its notes, its history), a turn breaks about kBreakStep of their
// characters in the steps queued for it, and as much again in a layout pass,
// not a step for each text. What was spent is forgotten once a turn.
struct BreakTurn {
    qsizetype spent = 0;
    bool forgetQueued = false;
};
BreakTurn breakTurn;

qsizetype breakBudget() { return qMax<qsizetype>(0, kBreakStep - breakTurn.spent); }

// Breaks from `pos` on within what is left of the turn's step.
bool breakStep(const QString &text, const QFont &font, int width, qsizetype &pos, QStringList &lines) {
    const qsizetype from = pos;
    const bool done = breakFrom(text, font, width, pos, breakBudget(), -1, lines);
    breakTurn.spent += pos - from;
    if (!breakTurn.forgetQueued && pos > from) {
        breakTurn.forgetQueued = true;
        QTimer::singleShot(0, qApp, [] {
            breakTurn.spent = 0;
            breakTurn.forgetQueued = false;
        });
    }
    return done;
}

} // namespace

// How far a long text's breaking at one width has come.
struct BreakProgress {
    qsizetype pos = 0; // where the next line starts
};

QStringList wrapLines(const QString &text, const Ts &style, int width, int maxLines) {
    return wrappedLines(shownPart(text, maxLines, true), style.font(), width, -1, maxLines);
}

ZdText::ZdText(const QString &text, Ts style, QWidget *parent) : QWidget(parent), style_(std::move(style)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setText(text);
}

void ZdText::changedText() {
    natural_ = -1;
    for (Broken &b : broken_) b.width = -1;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void ZdText::setText(const QString &text) {
    if (text == text_ && !accessibleName().isNull()) return;
    text_ = text;
    changedText();
}

void ZdText::setStyle(const Ts &style) {
    style_ = style;
    changedText();
}

void ZdText::setAlignment(Qt::Alignment align) {
    align_ = align;
    update();
}

void ZdText::setWrap(bool wrap) {
    wrap_ = wrap;
    if (!wrap) setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    changedText();
}

void ZdText::setMaxLines(int lines) {
    maxLines_ = lines;
    changedText();
}

void ZdText::setShrinkToFit(bool shrink) {
    shrink_ = shrink;
    if (shrink) {
        wrap_ = false;
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    changedText();
}

void ZdText::cacheCurrent() const {
    const int generation = fontsGeneration();
    if (generation == cacheGeneration_) return;
    cacheGeneration_ = generation;
    natural_ = -1;
    for (Broken &b : broken_) b.width = -1;
}

const QStringList &ZdText::linesAt(int width) const {
    cacheCurrent();
    Broken *found = nullptr;
    for (Broken &b : broken_)
        if (b.width == width) found = &b;
    if (!found) {
        Broken &b = broken_[nextBroken_];
        nextBroken_ = (nextBroken_ + 1) % int(std::size(broken_));
        b.width = width;
        b.progress.reset();
        naturalWidth();
        const bool oneLineEach = !cut_ && width >= natural_;
        if (maxLines_ <= 0 && !oneLineEach && text_.size() > kBreakStep) {
            // Broken a step now and the rest in the turns after.
            b.lines.clear();
            b.progress = std::make_shared<BreakProgress>();
            if (breakStep(text_, style_.font(), width, b.progress->pos, b.lines)) b.progress.reset();
        } else {
            b.lines =
                wrappedLines(shownPart(text_, maxLines_, true), style_.font(), width, cut_ ? -1 : natural_, maxLines_);
        }
        found = &b;
    }
    if (found->progress && !goingOn_) {
        goingOn_ = true;
        auto *self = const_cast<ZdText *>(this);
        QTimer::singleShot(0, self, [self] {
            self->goingOn_ = false;
            for (Broken &b : self->broken_) {
                if (b.width != self->width() || !b.progress) continue;
                if (breakStep(self->text_, self->style_.font(), b.width, b.progress->pos, b.lines)) {
                    // Every line known: the height is exact now.
                    b.progress.reset();
                    self->updateGeometry();
                    self->update();
                } else {
                    self->linesAt(b.width); // the next step
                }
            }
        });
    }
    return found->lines;
}

int ZdText::naturalWidth() const {
    cacheCurrent();
    if (natural_ >= 0) return natural_;
    const QFont font = style_.font();
    // Paragraphs are looked at in place: a long text is not copied to be
    // measured. Only as far as its lines can show: one that goes on past that
    // is cut, and is as wide as any line.
    const qsizetype shown = shownLength(text_.size(), maxLines_, wrap_);
    cut_ = shown < text_.size();
    qreal w = cut_ ? cutWidth(font) : 0;
    paragraphCount_ = 0;
    for (const QStringView para : qTokenize(QStringView(text_).left(shown), u'\n')) {
        ++paragraphCount_;
        if (para.size() > kLineChars) {
            cut_ = true;
            w = qMax(w, cutWidth(font));
            continue;
        }
        QTextLayout layout(para.toString(), font);
        w = qMax(w, layOutOneLine(layout));
    }
    natural_ = int(std::ceil(w));
    return natural_;
}

int ZdText::lineCount(int width) const {
    if (!wrap_ || shrink_) return 1;
    if (fillsItsLines(text_, style_.font(), width, maxLines_)) return maxLines_;
    const QStringList &lines = linesAt(width);
    for (const Broken &b : broken_) {
        if (b.width != width || !b.progress) continue;
        // Still being broken: the rest at the lines so far on average.
        const qsizetype done = b.progress->pos;
        const qreal perLine =
            done > 0 && !lines.isEmpty()
                ? qreal(done) / lines.size()
                : qMax<qreal>(1, width / qMax<qreal>(1, QFontMetricsF(style_.font()).averageCharWidth()));
        return int(lines.size()) + int(std::ceil(qreal(text_.size() - done) / perLine));
    }
    return qMax(1, int(lines.size()));
}

QSize ZdText::sizeHint() const {
    const int w = naturalWidth();
    // At its natural width the text breaks only at its own line breaks.
    const int lines = wrap_ && !shrink_ ? paragraphCount_ : 1;
    return {w, int(std::ceil(style_.height)) * (maxLines_ > 0 ? qMin(lines, maxLines_) : lines)};
}

QSize ZdText::minimumSizeHint() const {
    // A figure is never cut short, nor broken over lines.
    if (!shrink_ && isFigure(text_)) return {naturalWidth(), int(std::ceil(style_.height))};
    if (wrap_ && !shrink_) return {qMin(naturalWidth(), 40), int(std::ceil(style_.height))};
    return {qMin(naturalWidth(), 24), int(std::ceil(style_.height))};
}

bool ZdText::elided() const {
    if (text_.isEmpty() || shrink_) return false;
    if (!wrap_) return naturalWidth() > width() || text_.contains(u'\n');
    if (maxLines_ <= 0) return false;
    // Capped lines end in an ellipsis where the text went on.
    const QStringList &lines = linesAt(width());
    // One line past the cap is enough to know, and keeps a long text cheap.
    return wrappedLines(shownPart(text_, maxLines_ + 1, true), style_.font(), width(), cut_ ? -1 : natural_,
                        maxLines_ + 1)
               .size() > lines.size();
}

bool ZdText::event(QEvent *e) {
    // A cut text offers the whole of it (the start of a hostile one); the tooltip
    // label is plain text (the plain-text guard), so what came from outside is
    // shown as written.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (!elided()) {
            e->ignore();
            return false;
        }
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), tipText(text_), this);
        return true;
    }
    return QWidget::event(e);
}

int ZdText::heightForWidth(int width) const {
    // Offered more room than it may take, the text is laid out at its maximum width.
    return int(std::ceil(style_.height)) * lineCount(qMin(width, maximumWidth()));
}

qreal ZdText::lineLeft(const QFontMetricsF &fm, const QString &line) const {
    if (!(align_ & (Qt::AlignHCenter | Qt::AlignRight))) return 0;
    // A wrapped line keeps the space it broke at: that space hangs past the
    // edge, it does not push the line's start out of the widget.
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace()) --end;
    const qreal advance = fm.horizontalAdvance(end == line.size() ? line : line.left(end));
    return qMax<qreal>(0, align_ & Qt::AlignHCenter ? (width() - advance) / 2 : width() - advance);
}

QList<QRectF> ZdText::lineRects() const {
    QList<QRectF> out;
    if (text_.isEmpty() || shrink_ || !wrap_) return out;
    const QFontMetricsF fm(style_.font());
    linesAt(width());
    for (Broken &b : broken_)
        if (b.width == width() && b.progress) {
            breakFrom(text_, style_.font(), b.width, b.progress->pos, -1, -1, b.lines);
            b.progress.reset();
        }
    const QStringList &lines = linesAt(width());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString shown = lines[i];
        while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
        out.append(QRectF(lineLeft(fm, lines[i]), i * style_.height, fm.horizontalAdvance(shown), style_.height));
    }
    return out;
}

void ZdText::paintEvent(QPaintEvent *e) {
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = style_.font();
    p.setFont(font);
    p.setPen(style_.colorIn(ZdContext::c(this)));
    const QFontMetricsF fm(font);
    const qreal lh = style_.height;
    const qreal baseline = (lh - (fm.ascent() + fm.descent())) / 2 + fm.ascent();

    auto drawLine = [&](const QString &line, qreal top) {
        const qreal x = lineLeft(fm, line);
        p.drawText(QPointF(x, top + baseline), line);
    };

    if (shrink_) {
        const qreal natural = fm.horizontalAdvance(text_);
        const qreal scale = natural > width() && natural > 0 ? width() / natural : 1.0;
        const qreal top = (height() - lh) / 2;
        p.translate(0, top + lh / 2);
        p.scale(scale, scale);
        p.drawText(QPointF(0, -lh / 2 + baseline), text_);
        return;
    }
    if (!wrap_) {
        const qreal top = (height() - lh) / 2;
        drawLine(elidedLine(fm, fitting(text_, font, width(), 1).replace(u'\n', u' '), width()), top);
        return;
    }
    // Only the lines in the part being painted: a long detail text has many.
    const qsizetype first = qMax(0, int(e->rect().top() / lh));
    const qsizetype wanted = qsizetype(std::ceil((e->rect().bottom() + 1) / lh));
    linesAt(width());
    for (Broken &b : broken_)
        if (b.width == width() && b.progress && b.lines.size() < wanted &&
            breakFrom(text_, font, b.width, b.progress->pos, -1, wanted, b.lines))
            b.progress.reset(); // shown before its turn came: broken as far as shown
    const QStringList &lines = linesAt(width());
    const qsizetype last = qMin(lines.size(), wanted);
    for (qsizetype i = first; i < last; ++i) drawLine(lines[i], i * lh);
}

qint64 shapedCharacters() { return shapedSoFar; }

bool isFigure(const QString &text) {
    // A sign, the rupee, digits with their grouping and decimals, a per cent sign.
    static const QRegularExpression figure(QStringLiteral(R"(^[+−-]?₹?\d[\d,.]*%?$)"));
    return text.size() <= 40 && figure.match(text).hasMatch();
}

Muted::Muted(const QString &text, QWidget *parent) : ZdText(text, ts(role(&ZdColors::muted), 18, 13), parent) {}

Mono::Mono(const QString &text, QWidget *parent)
    : ZdText(
          text,
          [] {
              Ts t = ts(role(&ZdColors::muted), 18, 13, 500);
              t.mono = true;
              return t;
          }(),
          parent) {}

// ---- ShapedText --------------------------------------------------------

ShapedText::ShapedText() = default;
ShapedText::ShapedText(const QString &text, Ts style, int maxLines, bool wrap)
    : text_(text), style_(std::move(style)), maxLines_(maxLines), wrap_(wrap) {}
ShapedText ShapedText::repeated(const QString &text, Ts style, int maxLines, bool wrap) {
    ShapedText out(text, std::move(style), maxLines, wrap);
    out.repeated_ = true;
    return out;
}

ShapedText::ShapedText(ShapedText &&) noexcept = default;
ShapedText &ShapedText::operator=(ShapedText &&) noexcept = default;
ShapedText::~ShapedText() = default;

QString ShapedText::shownText() const { return shownPart(text_, maxLines_, wrap_); }

int ShapedText::lineHeight() const { return int(std::ceil(style_.height)); }

void ShapedText::fresh() const {
    const int generation = fontsGeneration();
    if (generation == generation_) return;
    generation_ = generation;
    natural_ = -1;
    paragraphs_.clear();
    for (Lines &lines : lines_) lines = Lines();
}

namespace {
struct Shape {
    std::shared_ptr<const QTextLayout> layout;
    qreal natural = 0;
};

struct ShapeKey {
    QString text;
    qreal size;
    int weight;
    bool mono;
    bool operator==(const ShapeKey &) const = default;
};
size_t qHash(const ShapeKey &k, size_t seed = 0) { return qHashMulti(seed, k.text, k.size, k.weight, k.mono); }

Shape shape(const QString &text, const QFont &font) {
    Shape out;
    out.layout = shapeLine(text, font, &out.natural);
    return out;
}

// The shapes of repeated texts, good for one generation of the fonts.
Shape sharedShape(const QString &text, const Ts &style, const QFont &font) {
    static QHash<ShapeKey, Shape> shapes;
    static int generation = -1;
    if (generation != fontsGeneration() || shapes.size() > 4096) {
        shapes.clear();
        generation = fontsGeneration();
    }
    const ShapeKey key{text, style.size, style.weight, style.mono};
    auto it = shapes.constFind(key);
    if (it == shapes.constEnd()) it = shapes.insert(key, shape(text, font));
    return *it;
}
} // namespace

int ShapedText::naturalWidth() const {
    fresh();
    if (natural_ >= 0) return natural_;
    const QFont font = style_.font();
    // As ZdText: measured only as far as its lines can show.
    const qsizetype shown = shownLength(text_.size(), maxLines_, wrap_);
    cut_ = shown < text_.size();
    qreal w = cut_ ? cutWidth(font) : 0;
    for (const QStringView whole : qTokenize(QStringView(text_).left(shown), u'\n')) {
        // A paragraph longer than any line is measured by its start and never drawn whole.
        if (whole.size() > kLineChars) {
            cut_ = true;
            paragraphs_.push_back(nullptr);
            w = qMax(w, cutWidth(font));
            continue;
        }
        const QString para = whole.toString();
        const Shape s = repeated_ ? sharedShape(para, style_, font) : shape(para, font);
        paragraphs_.push_back(s.layout);
        w = qMax(w, s.natural);
    }
    natural_ = int(std::ceil(w));
    return natural_;
}

QSize ShapedText::sizeHint() const {
    const int width = naturalWidth(); // counts the paragraphs too
    const int lines = wrap_ ? int(paragraphs_.size()) : 1;
    return {width, lineHeight() * (maxLines_ > 0 ? qMin(lines, maxLines_) : lines)};
}

QSize ShapedText::minimumSizeHint() const { return {qMin(naturalWidth(), wrap_ ? 40 : 24), lineHeight()}; }

int ShapedText::lineCount(int width) const {
    if (!wrap_) return 1;
    // Measured and broken only when drawn: layouts ask many widths.
    if (fillsItsLines(text_, style_.font(), width, maxLines_)) return maxLines_;
    return qMax(1, int(linesAt(width).texts.size()));
}

ShapedText::Lines &ShapedText::linesAt(int width) const {
    naturalWidth();
    for (Lines &lines : lines_)
        if (lines.width == width) return lines;
    Lines &out = lines_[nextLines_];
    nextLines_ = (nextLines_ + 1) % int(std::size(lines_));
    out = Lines();
    out.width = width;
    const QFont font = style_.font();
    if (!wrap_) {
        if (paragraphs_.size() == 1 && width >= natural_ && !cut_) {
            out.whole = true;
            out.texts = QStringList{text_};
        } else {
            out.texts = QStringList{
                elidedLine(QFontMetricsF(font), fitting(text_, font, width, 1).replace(u'\n', u' '), width)};
        }
        return out;
    }
    // As ZdText; whole paragraphs are drawn from their shapes.
    out.texts =
        wrappedLines(shownPart(text_, maxLines_, true), font, width, cut_ ? -1 : natural_, maxLines_, &out.whole);
    return out;
}

void ShapedText::paint(QPainter &p, const QRect &rect, const QColor &color) const {
    if (text_.isEmpty()) return;
    Lines &lines = linesAt(rect.width());
    const QFont font = style_.font();
    if (!lines.whole && lines.shapes.empty())
        for (const QString &text : lines.texts) lines.shapes.push_back(shapeLine(text, font));
    const QFontMetricsF fm(font);
    const qreal lh = style_.height;
    const qreal baseline = (lh - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    // Clipped to its rect as a widget of its own would be: a glyph may reach past its line's start.
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setPen(color);
    qreal top = wrap_ ? rect.top() : rect.top() + (rect.height() - lh) / 2;
    for (qsizetype i = 0; i < lines.texts.size(); ++i) {
        const QTextLayout *shape = lines.whole ? paragraphs_[size_t(i)].get() : lines.shapes[size_t(i)].get();
        const QTextLine line = shape->lineAt(0);
        // The layout draws from its top: its own ascent puts the baseline where ZdText has it.
        if (line.isValid()) shape->draw(&p, QPointF(rect.left(), top + baseline - line.ascent()));
        top += lh;
    }
    p.restore();
}

SelectableText::SelectableText(const QString &text, Ts style, QWidget *parent)
    : QLabel(parent), style_(std::move(style)) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setCursor(Qt::IBeamCursor);
    setFont(style_.font());
    setMinimumHeight(int(std::ceil(style_.height)));
    setAccessibleName(text);
    onThemeChange(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, style_.colorIn(zdc(this)));
        setPalette(pal);
    });
}
