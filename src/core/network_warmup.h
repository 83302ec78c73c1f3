#pragma once

// Loads the network module, then the network stack's TLS plug-in and its
// default configuration, on a worker thread, once per process. The live channel's socket asks for that
// configuration when it is made (even for ws://); made on the main thread it
// would load the plug-in and OpenSSL between the session's answers and the
// first screen's requests. The session calls it as soon as it knows someone is
// being signed in, not at start: a signed-out start draws its first screen
// without the loading beside it. It never blocks.
void warmUpNetworkInBackground();
