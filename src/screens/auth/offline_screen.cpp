/*
 * Shows a centred notice with a retry button and words it by what went wrong with the session. The
 * constructor builds the two texts empty and showReason() fills them from the session state, once
 * at the start and again on each stateChanged, so the wording follows the session while the screen
 * is open. The retry button hands its work to reloadSession().
 */
#include "screens/auth/offline_screen.h"

#include "core/session.h"
#include "core/session_values.h"
#include "screens/auth/auth_actions.h"
#include "screens/auth/auth_parts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

OfflineScreen::OfflineScreen(GateServices services, QWidget *parent)
    : Screen(gateParams({}, new QWidget), parent), services_(std::move(services)) {
    auto *outer = new QVBoxLayout(params().body);
    outer->setContentsMargins(gap::wide, gap::wide, gap::wide, gap::wide);
    auto *icon = new ZdIcon(QStringLiteral("wifi_off"), 40, role(&ZdColors::muted));
    auto *title = title_ = new ZdText(QString(), styles::sheetTitle());
    title->setAlignment(Qt::AlignHCenter);
    auto *text = text_ = new ZdText(QString(), styles::body(role(&ZdColors::muted)));
    text->setAlignment(Qt::AlignHCenter);
    // Both texts must exist by now, since showReason() writes to them without a check.
    showReason();
    if (services_.session) connect(services_.session, &SessionProvider::stateChanged, this, &OfflineScreen::showReason);
    // The button keeps its own copy of the services, so its task does not reach back into the
    // screen.
    const GateServices s = services_;
    retry_ = new ActionButton(QStringLiteral("Try again"), [s] { return reloadSession(s); });
    auto *iconRow = new QWidget;
    auto *iconLayout = new QHBoxLayout(iconRow);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *column = new Col(gap::block, {iconRow, title, text, retry_, new ServerLine(services_)});
    column->setMaximumWidth(420);
    // Equal stretches above and below keep the column in the middle of the height.
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    column->setMinimumWidth(0);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void OfflineScreen::showReason() {
    // Without a session the state counts as readable, which gives the connection wording.
    const bool unreadable = services_.session && services_.session->state().unreadable;
    title_->setText(unreadable ? QStringLiteral("The server’s answer could not be read")
                               : QStringLiteral("Cannot reach the server"));
    text_->setText(unreadable
                       ? QStringLiteral("The server answered, but not in a form this app reads. You stay signed in.")
                       : QStringLiteral("Check the internet connection. You stay signed in."));
}
