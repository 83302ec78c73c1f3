#pragma once
// The demo's inbox notices and the dashboard's extra work (demo_seed_inbox.cpp).
#include <QString>

class StandinServer;

void seedInboxAndHomeDemo(StandinServer &server, const QString &org);
