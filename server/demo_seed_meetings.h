#pragma once
#include <QString>

class StandinServer;

// More meeting notes for the demo company: short notes by a helper and longer
// minutes over several lines, so the notes screen shows each kind of card.
void seedMeetingDemo(StandinServer &server, const QString &orgId);
