/*
 * Shows a lone spinner, centred in a plain body, and has no logic or input of its own.
 */
#include "screens/auth/starting_screen.h"

#include "screens/auth/auth_parts.h"
#include "ui/kit/spinner.h"

#include <QVBoxLayout>

StartingScreen::StartingScreen(QWidget *parent) : Screen(gateParams({}, new QWidget), parent) {
    auto *layout = new QVBoxLayout(params().body);
    layout->addWidget(new Spinner(36, 4, role(&ZdColors::primary)), 0, Qt::AlignCenter);
}
