#pragma once
// Small drawing helpers shared by the scaffold, the presentations and the
// prompts: the palette for a widget, painted icons, an eliding label.
#include "core/theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <functional>

namespace screen_style {

// The palette the widget is drawn with.
const ZdColors &colors(const QWidget *widget);

// A font of the app at a pixel size, weight and line height (line height is
// applied by the caller through the widget's minimum height where it matters).
QFont font(qreal pixelSize, int weight = 400);

enum class Glyph { close, menu, back, plus, search, check };

// A flat round icon button that paints its glyph in the palette's ink (or
// the given role colour).
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(Glyph glyph, const QString &tooltip, QWidget *parent = nullptr);
    Glyph glyph() const { return glyph_; }
    QSize sizeHint() const override { return {40, 40}; }
    void setColor(std::function<QColor(const ZdColors &)> pick) {
        pick_ = std::move(pick);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    Glyph glyph_;
    bool keyboardFocus_ = false;
    std::function<QColor(const ZdColors &)> pick_;
};

void paintGlyph(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color, qreal stroke = 2.0);

// One line of plain text cut with an ellipsis at the widget's width.
class ElideLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElideLabel(const QString &text = {}, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return full_; }
    // The palette role the text is drawn in (read at paint time).
    void setRole(std::function<QColor(const ZdColors &)> role) {
        role_ = std::move(role);
        update();
    }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString full_;
    std::function<QColor(const ZdColors &)> role_;
};

// Keeps a Qt widget's text colour on a palette role whenever it is shown,
// moved or the theme changes.
void followRole(QWidget *widget, std::function<QColor(const ZdColors &)> role);

// A widget filled with one palette role and hairline borders (top/bottom).
class Band : public QWidget {
    Q_OBJECT
public:
    Band(std::function<QColor(const ZdColors &)> fill, bool topLine, bool bottomLine, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::function<QColor(const ZdColors &)> fill_;
    bool top_, bottom_;
};

} // namespace screen_style
