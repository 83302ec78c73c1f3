#pragma once
// Small pieces that the longer forms share: a field's error line, the hairline
// divider (its own file) and the big tiles that pick one kind of thing.
#include "ui/kit/divider.h"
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
