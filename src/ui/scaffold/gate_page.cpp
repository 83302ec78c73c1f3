#include "ui/scaffold/gate_page.h"

#include "ui/kit/layout.h"
#include "ui/kit/metrics.h"
#include "ui/kit/text.h"
#include "ui/scaffold/screen_style.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A plain face in one palette colour, optionally rounded with a border.
class GateFace : public QWidget {
public:
    GateFace(ColorFn fill, qreal radius = 0, ColorFn border = {}, QWidget *parent = nullptr)
        : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {
        // Square, it covers every pixel with an opaque role colour: the page
        // under it is not filled first.
        if (radius_ <= 0) setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = zdc(this);
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(border_ ? QPen(border_(z), 1) : Qt::NoPen);
        p.setBrush(fill_(z));
        if (radius_ > 0)
            p.drawRoundedRect(r, radius_, radius_);
        else
            p.fillRect(rect(), fill_(z));
    }

private:
    ColorFn fill_, border_;
    qreal radius_;
};

// The wide page around the card: 32 above and below it when there is room;
// in a short window that room gives way (down to 16) before the page scrolls,
// so a card that fits never shows a scroll bar beside it.
class GateCardPage : public QWidget {
public:
    static constexpr int room = 32, leastRoom = 16;
    int heightForWidth(int width) const override { return QWidget::heightForWidth(width) - 2 * (room - leastRoom); }
};

QWidget *gateTitle(const QString &title) { return new ZdText(title, styles::paneTitle()); }

QAbstractButton *gateBack() { return new screen_style::IconButton(screen_style::Glyph::back, QStringLiteral("Back")); }

QWidget *gateScrolling(QScrollArea *scroll, QWidget *inner) {
    delete scroll->takeWidget();
    scroll->setWidget(inner);
    // After setWidget, which turns the fill on: the page's own face shows through.
    inner->setAutoFillBackground(false);
    scroll->show();
    return scroll;
}

} // namespace

GatePage gatePage(bool wide, const QString &title, bool withBack, QWidget *column, QScrollArea *scroll) {
    GatePage out;
    const bool titled = !title.isEmpty();
    if (wide) {
        auto *page = new GateFace(role(&ZdColors::page));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *inner = new GateCardPage;
        auto *innerLayout = new QVBoxLayout(inner);
        innerLayout->setContentsMargins(gap::block, 0, gap::block, 0);
        auto *card = new GateFace(role(&ZdColors::surface), 16, role(&ZdColors::line));
        card->setMaximumWidth(metric::gateColumn);
        // As tall as its content at its width (a field error may add lines): never squeezed.
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(32, 32, 32, 32); // the square face's wide padding
        cardLayout->setSpacing(gap::wide);
        if (titled) {
            auto *row = new QWidget;
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            if (withBack) {
                out.back = gateBack();
                rowLayout->addWidget(out.back);
                rowLayout->addSpacing(gap::tight);
            }
            out.title = gateTitle(title);
            rowLayout->addWidget(out.title, 1, Qt::AlignVCenter);
            cardLayout->addWidget(row);
        }
        cardLayout->addWidget(column);
        // Centred by stretches (an alignment would shrink the card to its size
        // hint) that are the room above and below it, and give way when short.
        auto room = [] { return new QSpacerItem(0, GateCardPage::room, QSizePolicy::Minimum, QSizePolicy::Expanding); };
        innerLayout->addSpacerItem(room());
        auto *cardRow = new QHBoxLayout;
        cardRow->addStretch(1);
        cardRow->addWidget(card, 100);
        cardRow->addStretch(1);
        innerLayout->addLayout(cardRow);
        innerLayout->addSpacerItem(room());
        innerLayout->setStretch(0, 1);
        innerLayout->setStretch(2, 1);
        pageLayout->addWidget(gateScrolling(scroll, inner));
        out.chrome = page;
    } else {
        auto *page = new GateFace(role(&ZdColors::surface));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(0);
        if (titled) {
            auto *bar = new QWidget;
            bar->setFixedHeight(56);
            auto *barLayout = new QHBoxLayout(bar);
            barLayout->setContentsMargins(withBack ? gap::tight : gap::block, 0, gap::block, 0);
            barLayout->setSpacing(gap::tight);
            if (withBack) {
                out.back = gateBack();
                barLayout->addWidget(out.back);
            }
            out.title = gateTitle(title);
            barLayout->addWidget(out.title, 1, Qt::AlignVCenter);
            out.appBar = bar;
            pageLayout->addWidget(bar);
        }
        auto *inner = new QWidget;
        auto *innerLayout = new QHBoxLayout(inner);
        innerLayout->setContentsMargins(gap::section, gap::wide, gap::section, gap::wide);
        auto *holder = new QWidget;
        holder->setMaximumWidth(metric::gateColumn);
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->addWidget(column);
        holderLayout->addStretch(1);
        innerLayout->addStretch(1);
        innerLayout->addWidget(holder, 100);
        innerLayout->addStretch(1);
        pageLayout->addWidget(gateScrolling(scroll, inner), 1);
        out.chrome = page;
    }
    column->show();
    return out;
}

QWidget *gateFill(QWidget *body) {
    auto *page = new GateFace(role(&ZdColors::page));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(body);
    body->show();
    return page;
}
