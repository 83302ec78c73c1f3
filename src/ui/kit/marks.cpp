/*
 * Paints small fixed-size widgets whose drawing scales from one number, the size or diameter given
 * at construction. Their size hints round that number up to whole pixels, while painting uses the
 * exact value. Theme colours are looked up again on every paint; avatar and brand colours come
 * from fixedColors instead. Avatar's letters and colour come from static functions, so another
 * widget can draw the same avatar through paintAt without creating one.
 */
#include "ui/kit/marks.h"

#include "core/fixed_colors.h"
#include "core/format.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/icon.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

QColor hexColor(const QString &text, const QColor &fallback) {
    QString t = text;
    t.remove(u'#');
    if (t.size() != 6) return fallback;
    // Each digit is checked because toUInt also takes a leading sign: "+12345" has six characters
    // but is not a colour.
    for (QChar c : t)
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7f) return fallback;
    bool ok = false;
    const uint n = t.toUInt(&ok, 16);
    // Six digits fill the low 24 bits, so the OR only adds full alpha: "1E3A5F" becomes
    // 0xFF1E3A5F.
    return ok ? QColor::fromRgba(0xFF000000u | n) : fallback;
}

namespace {
QSize square(qreal s) {
    const int v = int(std::ceil(s));
    return {v, v};
}
} // namespace

IconTile::IconTile(const QString &icon, const QString &tone, qreal size, QWidget *parent)
    : QWidget(parent), icon_(icon), tone_(tone), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize IconTile::sizeHint() const { return square(size_); }

void IconTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    QColor face = z.fill, ink = z.inkSoft;
    if (tone_ != QLatin1String("grey")) {
        const ToneColors t = z.tone(tone_);
        face = t.face;
        ink = t.text;
    }
    const QRectF r(0, 0, size_, size_);
    QPainterPath path;
    // At size 40 the radius of 20 is half the side, which makes a circle; at 36 it is 10, a
    // rounded square.
    path.addRoundedRect(r, cornerRadius(), cornerRadius());
    p.fillPath(path, face);
    paintIcon(p, r, icon_, 0.52 * size_, ink);
}

Dot::Dot(ColorFn color, qreal diameter, QWidget *parent)
    : QWidget(parent), color_(std::move(color)), diameter_(diameter) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Dot::sizeHint() const { return square(diameter_); }

void Dot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const ZdColors &z = ZdContext::c(this);
    p.setBrush(color_ ? color_(z) : z.ink);
    p.drawEllipse(QRectF(0, 0, diameter_, diameter_));
}

Avatar::Avatar(const QString &name, const QString &id, qreal size, QWidget *parent)
    : QWidget(parent), name_(name), id_(id), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(name);
}

const QList<QColor> &Avatar::colors() { return fixedColors::avatars(); }

QString Avatar::lettersOf(const QString &name, qreal size) {
    return size >= 26 ? fmt::initials(name) : fmt::initial(name);
}

QString Avatar::letters() const { return lettersOf(name_, size_); }

QColor Avatar::colorOf(const QString &name, const QString &id) {
    // With an id the colour survives a change of name; the name decides only when the id is empty.
    const QString &key = id.isEmpty() ? name : id;
    quint64 sum = 0;
    // Adds UTF-16 units: "ab" gives 97 + 98 = 195, and 195 % 8 = 3. The colour list must hold at
    // least eight entries.
    for (QChar c : key) sum += c.unicode();
    return colors().at(int(sum % 8));
}

QColor Avatar::color() const { return colorOf(name_, id_); }

QSize Avatar::sizeHint() const { return square(size_); }

void Avatar::paintAt(QPainter &p, const QRectF &r, const QString &name, const QString &id) {
    const qreal size = r.width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorOf(name, id));
    p.drawEllipse(r);
    p.setPen(fixedColors::onStrong());
    // Switches at 26 as lettersOf does, so the font fits the letters: size 32 gives 12.16, size 24
    // gives 12.
    p.setFont(zdFont(size >= 26 ? 0.38 * size : 0.5 * size, 600));
    p.drawText(r, Qt::AlignCenter, lettersOf(name, size));
    p.restore();
}

void Avatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintAt(p, QRectF(0, 0, size_, size_), name_, id_);
}

AppMark::AppMark(qreal size, QWidget *parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Zandrel"));
}

QSize AppMark::sizeHint() const { return square(size_); }

void AppMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size_;
    QPainterPath face;
    face.addRoundedRect(QRectF(0, 0, s, s), 0.24 * s, 0.24 * s);
    p.fillPath(face, fixedColors::brandFace());
    const qreal w = 0.5 * s, h = 0.15 * s, gap = 0.06 * s, r = 0.04 * s;
    // Centres a stack of three bars: at size 40, h is 6 and gap 2.4, so the stack is 22.8 high and
    // top is 8.6.
    const qreal top = (s - (3 * h + 2 * gap)) / 2;
    const QList<QColor> &bars = fixedColors::brandBars();
    for (int i = 0; i < bars.size(); ++i) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF((s - w) / 2, top + i * (h + gap), w, h), r, r);
        p.fillPath(bar, bars[i]);
    }
}
