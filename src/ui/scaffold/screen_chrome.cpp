/*
 * Hangs a ScreenChrome pointer on a host widget as a dynamic property and finds it again by
 * climbing the parents.
 */
#include "ui/scaffold/screen_chrome.h"

#include <QVariant>
#include <QWidget>

namespace {
const char *const kScreenChromeProperty = "zdScreenChrome";
}

void ScreenChrome::attach(QWidget *host, const ScreenChrome *chrome) {
    // An invalid QVariant removes the property, so lookups from below carry on to an outer host.
    host->setProperty(kScreenChromeProperty,
                      chrome ? QVariant::fromValue(static_cast<void *>(const_cast<ScreenChrome *>(chrome)))
                             : QVariant());
}

const ScreenChrome *ScreenChrome::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScreenChromeProperty);
        if (v.isValid()) return static_cast<const ScreenChrome *>(v.value<void *>());
    }
    return nullptr;
}
