// Hosts the precompiled header every target reuses.
