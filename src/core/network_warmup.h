#pragma once

// Loads the network stack's TLS plug-in and its default configuration on a
// worker thread, once per process. The live channel's socket asks for that
// configuration when it is made (even for ws://); made on the main thread it
// would load the plug-in and OpenSSL between the session's answers and the
// first screen's requests. Call it early in main(); it never blocks.
void warmUpNetworkInBackground();
