#pragma once
// Profile and settings: who the user is, their details and password, the look,
// which notifications they get, and this device's live state, server and version.
#include "api/models/chat.h"
#include "data/readers.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <QStringList>

class Container;
class Loaded;
class ThemeModeController;
class ZdRow;

class ProfileScreen : public Screen {
    Q_OBJECT
public:
    ProfileScreen(Container &container, ThemeModeController &theme, QWidget *parent = nullptr);

    Loaded *notifications() const { return notifications_; }

private:
    void redraw();
    QList<QWidget *> mainParts();
    QWidget *liveRow();
    void followLive();
    QWidget *switches(const NotificationSettings &settings);
    void flip(const QString &key, bool on);
    QCoro::Task<void> sendMuted();
    QCoro::Task<void> aboutYou();
    QCoro::Task<void> changePassword();

    Container &c_;
    ThemeModeController &theme_;
    ReaderHandle<NotificationSettings> settings_;
    QPointer<Loaded> notifications_;
    QPointer<QWidget> liveHolder_;
    QMetaObject::Connection liveLink_;
    // The muted keys as the user has flipped them; sent one PATCH at a time.
    std::optional<QStringList> working_;
    bool sending_ = false;
    bool again_ = false;
};
