/*
 * Looks the controller up anew on each call, treating a missing session like one without a
 * controller.
 */
#include "screens/auth/gate_services.h"

#include "core/api_error.h"
#include "core/session.h"
#include "core/session_values.h"

SessionController &GateServices::controller() const {
    SessionController *c = session ? session->controller() : nullptr;
    if (!c) throw ApiError(0, ApiError::somethingWrongMessage());
    return *c;
}
