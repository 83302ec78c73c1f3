#pragma once
// The one way a write request runs. A handler finds its record in the caller's company
// (work::findInOrg, rights::requireMember), checks the rights table, reads its fields
// with the shared parsers (fields.h) and writes; writes::run puts the whole of it in one
// transaction, answers a repeated Idempotency-Key with the first answer, and lets the
// live events out only after the commit (none when the write was refused).
#include "router.h"

#include <functional>

namespace writes {

// Runs one write. Nested calls join the outer one.
HttpReply run(RequestContext &ctx, const std::function<HttpReply()> &write);

// A route handler that runs its handler through run().
template <typename Fn> Handler path(Fn fn) {
    return [fn](RequestContext &ctx) { return run(ctx, [&] { return fn(ctx); }); };
}

} // namespace writes
