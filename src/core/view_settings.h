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

struct PressSettings {
    // A button that has just run its action, or just appeared in a detail
    // pane, takes no press this long: long enough for a double press, short
    // enough that nobody waits on it.
    std::chrono::milliseconds grace{600};
};

struct MotionSettings {
    // Multiplies every transition's duration; 0 skips them.
    double durationScale = 1.0;
    // How long a snack bar stays.
    std::chrono::milliseconds snackBar{4000};
};

struct ViewSettings {
    SearchSettings search{};
    LiveStripSettings liveStrip{};
    PressSettings press{};
    MotionSettings motion{};
};
