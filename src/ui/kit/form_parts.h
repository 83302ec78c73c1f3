#pragma once
// Small pieces that the longer forms share: a field's error line, a hairline
// divider and the big tiles that pick one kind of thing.
#include "ui/kit/tappable.h"
#include "ui/kit/text.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// A danger-coloured line under a field, hidden until it has a message.
ZdText *fieldErrorText();
// Shows the message under its field, or hides the line when there is none.
void showFieldError(ZdText *line, const std::optional<QString> &message);

// A hairline across a card or a form, in the line colour.
class Divider : public QWidget {
public:
    Divider();

protected:
    void paintEvent(QPaintEvent *) override;
};

// One of a row of tiles that choose a kind; the chosen one is outlined.
class ChoiceTile : public ZdTappable {
public:
    // Stacked: the icon over its label (76 high). Inline: icon and label side by side (64 high).
    enum class Look { Stacked, Inline };
    ChoiceTile(const QString &icon, const QString &label, bool chosen, std::function<void()> onTap,
               Look look = Look::Stacked);
    QSize sizeHint() const override;

protected:
    void paintFace(QPainter &p) override;

private:
    QString icon_, label_;
    bool chosen_;
    Look look_;
};
