#pragma once
// The wide page's frame where the window gives no wide frame: a top bar with
// the title, the actions and the create button over the body and footer.
#include "ui/scaffold/screen.h"

QWidget *plainWideFrame(const WideFrameParts &parts, QWidget *parent);
