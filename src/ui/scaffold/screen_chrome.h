#pragma once
// What the screens under a host build their chrome with: the wide page's frame
// and the phone app bar's search icon. The router view of each window hands
// down its router's; a screen under no host gets the plain frame and no icon.
#include <functional>

class QWidget;
struct WideFrameParts;

struct ScreenChrome {
    using WideFrameBuilder = std::function<QWidget *(const WideFrameParts &parts, QWidget *parent)>;
    using SearchIconBuilder = std::function<QWidget *(QWidget *parent)>;

    WideFrameBuilder wideFrame;
    SearchIconBuilder searchIcon;

    // The chrome of the nearest host above `widget`, or null.
    static const ScreenChrome *of(const QWidget *widget);
    // Hosts call this on their widget so that `of` finds `chrome`, which must
    // outlive the host; null takes it away.
    static void attach(QWidget *host, const ScreenChrome *chrome);
};
