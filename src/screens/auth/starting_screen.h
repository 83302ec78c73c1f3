#pragma once
// /starting: the session is being restored.
#include "ui/scaffold/screen.h"

class StartingScreen : public Screen {
    Q_OBJECT
public:
    explicit StartingScreen(QWidget *parent = nullptr);
};
