#pragma once
class Container;
class ScreenRegistry;

// MeetingsScreen and PlanHistoryScreen, for /project/<id>/meetings and /project/<id>/history.
void registerMeetingScreens(ScreenRegistry &registry, Container &container);
