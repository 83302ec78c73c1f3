#pragma once
// The delays the views wait for, given like the services' settings so that a
// test can shorten them instead of waiting out the real ones.
#include <chrono>

struct SearchSettings {
    // A pause in typing this long asks the server.
    std::chrono::milliseconds typingDelay{250};
};

struct LiveStripSettings {
    // How long the live connection is down, without a change, before the strip shows.
    std::chrono::milliseconds delay{4000};
};

struct ViewSettings {
    SearchSettings search{};
    LiveStripSettings liveStrip{};
};
