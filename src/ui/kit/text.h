#pragma once
// The kit's text: always plain text, laid out with an exact line height.
#include "ui/kit/text_style.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <memory>
#include <vector>

class QFontMetricsF;
class QTextLayout;

class ZdText : public QWidget {
    Q_OBJECT
public:
    explicit ZdText(const QString &text = {}, Ts style = ts(), QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    const Ts &style() const { return style_; }
    void setStyle(const Ts &style);

    // Horizontal alignment of each line (left by default).
    void setAlignment(Qt::Alignment align);
    // Wrap over lines (the default); else one line, ellipsised when too long.
    void setWrap(bool wrap);
    // At most this many lines, the last ellipsised (0: no limit).
    void setMaxLines(int lines);
    // One line shrunk as a whole to fit the width, never enlarged.
    void setShrinkToFit(bool shrink);

    // What a screen reader takes the text for: plain text unless set (a
    // table's column head is a column header).
    void setSpokenRole(QAccessible::Role role) { spokenRole_ = role; }
    QAccessible::Role spokenRole() const { return spokenRole_; }

    // The text is cut short at its present width (one line too long, or more
    // lines than it may show); it then shows the whole text as its tooltip.
    bool elided() const;

    // Where each wrapped line is drawn at the present width (for tests).
    QList<QRectF> lineRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_ && !shrink_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;

private:
    struct Broken {
        int width = -1;
        QStringList lines;
        // How far the breaking of a long text has come at this width; none
        // once every line is known.
        std::shared_ptr<struct BreakProgress> progress;
    };

    int naturalWidth() const;
    int lineCount(int width) const;
    qreal lineLeft(const QFontMetricsF &fm, const QString &line) const;
    const QStringList &linesAt(int width) const;
    void changedText();
    void cacheCurrent() const;

    QString text_;
    Ts style_;
    Qt::Alignment align_ = Qt::AlignLeft;
    QAccessible::Role spokenRole_ = QAccessible::StaticText;
    bool wrap_ = true;
    bool shrink_ = false;
    int maxLines_ = 0;
    // Measuring shapes the text, and layouts ask for the same sizes many times:
    // the results are kept until the text, the style or the fonts change.
    mutable int cacheGeneration_ = -1;
    mutable int natural_ = -1;
    mutable int paragraphCount_ = 1; // counted with the natural width
    mutable bool cut_ = false; // a paragraph is longer than any line
    // The layouts of a pass ask at a few widths (with and without a scroll
    // bar, a column's own and its parent's): a long text is broken once per
    // width, not once per pass.
    mutable Broken broken_[4];
    mutable int nextBroken_ = 0;
    mutable bool goingOn_ = false; // the breaking at the present width goes on next turn
};

// A record's own title over its page or pane: any title the server takes (up to
// 200 characters) fits in these lines at a phone's width; a longer one is cut
// there, so a hostile answer costs what the lines show.
constexpr int kRecordTitleLines = 8;
// A name or a short fact beside others: a longer one is cut after these lines.
constexpr int kNameLines = 3;

// A figure: an amount, a count or a share ("₹12,35,067.80", "12", "80%"). Cut
// short it reads as another number, so a figure on one line asks for its whole
// width as its least one, and a table's column takes its widest figure.
bool isFigure(const QString &text);

// How many characters the kit's texts have handed to the shaper so far (for
// tests that check a long text costs what it shows).
qint64 shapedCharacters();

// The lines a wrapping text shows at a width, at most `maxLines` (0: all), the
// last one elided where the text goes on: what ZdText draws.
QStringList wrapLines(const QString &text, const Ts &style, int width, int maxLines = 0);

// 13/18 in muted: subtitles and second lines.
class Muted : public ZdText {
    Q_OBJECT
public:
    explicit Muted(const QString &text, QWidget *parent = nullptr);
};

// 13 px IBM Plex Mono weight 500 in muted (quotation numbers).
class Mono : public ZdText {
    Q_OBJECT
public:
    explicit Mono(const QString &text, QWidget *parent = nullptr);
};

// One line of plain text the user can select and copy (a company code), in a
// kit style; its colour follows the theme.
class SelectableText : public QLabel {
    Q_OBJECT
public:
    explicit SelectableText(const QString &text, Ts style = ts(), QWidget *parent = nullptr);
    const Ts &style() const { return style_; }

private:
    Ts style_;
};

// A plain text for widgets that draw their texts themselves: measured and
// broken into lines as ZdText does, its paragraphs shaped once and the lines
// of a width shaped when first drawn. Shaped again after the fonts change.
class ShapedText {
public:
    ShapedText();
    explicit ShapedText(const QString &text, Ts style = ts(), int maxLines = 0, bool wrap = true);
    // For texts that many widgets show alike (a status, a name, a day): the
    // shapes of their paragraphs are shared.
    static ShapedText repeated(const QString &text, Ts style = ts(), int maxLines = 0, bool wrap = true);
    ShapedText(ShapedText &&) noexcept;
    ShapedText &operator=(ShapedText &&) noexcept;
    ~ShapedText();

    const QString &text() const { return text_; }
    // As much of the text as its lines can show (all of it without a cap):
    // what a screen reader is given of a long one.
    QString shownText() const;
    const Ts &style() const { return style_; }
    int lineHeight() const;
    int naturalWidth() const;
    // The sizes ZdText gives with the same settings.
    QSize sizeHint() const;
    QSize minimumSizeHint() const;
    // The lines shown at a width: wrapped and capped, or the one (elided) line.
    int lineCount(int width) const;
    int heightAt(int width) const { return lineHeight() * lineCount(width); }
    // Draws the lines down from the rect's top at its width; a text that does
    // not wrap is one line centred in the rect's height.
    void paint(QPainter &p, const QRect &rect, const QColor &color) const;

private:
    // The lines at one width; shaped for drawing only when drawn.
    struct Lines {
        int width = -1;
        bool whole = false; // each line is a whole paragraph, shaped in paragraphs_
        QStringList texts;
        std::vector<std::unique_ptr<QTextLayout>> shapes;
    };
    void fresh() const;
    Lines &linesAt(int width) const;

    QString text_;
    Ts style_;
    int maxLines_ = 0;
    bool wrap_ = true;
    mutable int generation_ = -1;
    mutable int natural_ = -1;
    mutable bool cut_ = false;
    bool repeated_ = false;
    mutable std::vector<std::shared_ptr<const QTextLayout>> paragraphs_;
    // Layouts ask for a few widths in turn: the lines of the last ones are kept.
    mutable Lines lines_[3];
    mutable int nextLines_ = 0;
};
