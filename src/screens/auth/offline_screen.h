#pragma once
// /offline: the server is out of reach, or answered what cannot be read.
#include "screens/auth/gate_services.h"

#include "ui/kit/action_button.h"
#include "ui/kit/text.h"
#include "ui/scaffold/screen.h"

class ActionButton;
class ZdText;

class OfflineScreen : public Screen {
    Q_OBJECT
public:
    explicit OfflineScreen(GateServices services, QWidget *parent = nullptr);
    ActionButton *retryButton() const { return retry_; }

private:
    // The server may be out of reach, or answer what cannot be read.
    void showReason();
    GateServices services_;
    ActionButton *retry_;
    ZdText *title_, *text_;
};
