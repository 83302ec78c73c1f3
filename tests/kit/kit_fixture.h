#pragma once
#include "ui/scaffold/fonts.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/theme_apply.h"

#include <QCoreApplication>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// Fonts and the light theme, once per test binary.
class KitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool done = false;
        if (!done) {
            done = true;
            loadFonts();
            installPlainTextGuard();
            applyZdTheme(false);
        }
    }
};

// A top-level window of a given size holding one widget.
struct Window {
    QWidget window;
    explicit Window(QSize size) {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(size);
        new QVBoxLayout(&window);
    }
    template <typename W> W *host(W *w) {
        window.layout()->addWidget(w);
        window.show();
        QCoreApplication::processEvents();
        return w;
    }
};
